# fish completion for tavrin-list

complete -c tavrin-list -f
complete -c tavrin-list -l show -x -a 'files folders both none' -d 'Entries to list'
complete -c tavrin-list -s r -l recursive -d 'Also list every sub-folder, depth first'
complete -c tavrin-list -l full-path -d 'Add the full path column'
complete -c tavrin-list -l size -d 'Add the size column'
complete -c tavrin-list -l date -d 'Add the modification date column'
complete -c tavrin-list -l hidden -d 'Also list, and enter, entries starting with a dot'
complete -c tavrin-list -l max-depth -x -d 'With --recursive: how many levels to list'
complete -c tavrin-list -s x -l one-file-system -d 'List folders on other file systems, do not enter them'
complete -c tavrin-list -s P -l no-follow -d 'List links as entries of their own, never following them'
# Its value is optional and only ever follows "=" (--sort=size): a word after
# --sort is a folder, so no value is offered.
complete -c tavrin-list -l sort -d 'Sort each folder (by name; =size, =time, =extension, =none)'
complete -c tavrin-list -l reverse -d 'Reverse the order of --sort'
complete -c tavrin-list -l folders-first -d 'List each folder\'s sub-folders before its other entries'
complete -c tavrin-list -l name -x -d 'List only entries whose names match the pattern'
complete -c tavrin-list -l iname -x -d 'Like --name, letters in either case'
complete -c tavrin-list -l exclude -x -d 'Neither list nor enter entries whose names match the pattern'
complete -c tavrin-list -l type -x -a 'f\tfile d\tfolder l\tlink p\tpipe s\tsocket b\t"block device" c\t"character device"' -d 'List only this kind'
complete -c tavrin-list -l extension -x -d 'List only files with this extension (without the dot)'
complete -c tavrin-list -l file-size -x -d 'List only files of at least (+), at most (-) or exactly this size'
complete -c tavrin-list -l changed-within -x -d 'List only entries modified at or after this (2d, 2024-05-04)'
complete -c tavrin-list -l changed-before -x -d 'List only entries modified before this (2d, 2024-05-04)'
complete -c tavrin-list -l files0-from -r -F -d 'Read NUL-separated folders from the file (- for standard input)'
complete -c tavrin-list -s 0 -l null -d 'Write each field raw, followed by a NUL'
complete -c tavrin-list -s j -l threads -x -d 'Threads reading folders (1: one, 0: chosen for the machine)'
complete -c tavrin-list -l help -d 'Show the options and exit'
complete -c tavrin-list -s V -l version -d 'Show the version and exit'
# Only folders are listed.
complete -c tavrin-list -x -a '(__fish_complete_directories (commandline -ct))'
