# fish completion for tavrin-list

complete -c tavrin-list -f
complete -c tavrin-list -l show -x -a 'files folders both none' -d 'Entries to list'
complete -c tavrin-list -s r -l recursive -d 'Also list every sub-folder, depth first'
complete -c tavrin-list -l columns -x -a '(__fish_complete_list , "string split \" \" name path size modified created accessed extension type permissions owner group target items")' -d 'The columns, separated by commas, in this order'
complete -c tavrin-list -l full-path -d 'Add the full path column'
complete -c tavrin-list -l size -d 'Add the size column'
complete -c tavrin-list -l date -d 'Add the modification date column'
complete -c tavrin-list -l header -d 'Write a first line naming the columns'
complete -c tavrin-list -l time-style -x -a 'default long-iso full-iso iso8601 +' -d 'How times are written'
complete -c tavrin-list -l human-readable -d 'Sizes in powers of 1024, as ls -h'
complete -c tavrin-list -l si -d 'Sizes in powers of 1000, as ls --si'
complete -c tavrin-list -l format -x -a 'tsv csv json html' -d 'The form of the records'
complete -c tavrin-list -l bom -d 'With --format=csv: the UTF-8 byte order mark first'
complete -c tavrin-list -l csv-safe -d 'With --format=csv: a quote before text that would start a formula'
complete -c tavrin-list -l hidden -d 'Also list, and enter, entries starting with a dot'
complete -c tavrin-list -l max-depth -x -d 'With --recursive: how many levels to list'
complete -c tavrin-list -s x -l one-file-system -d 'List folders on other file systems, do not enter them'
complete -c tavrin-list -s P -l no-follow -d 'List links as entries of their own, never following them'
# Its value is optional and only ever follows "=" (--sort=none): a word after
# --sort is a folder, so no value is offered.
complete -c tavrin-list -l sort -d 'Sort each folder by name (--sort=none: as read)'
complete -c tavrin-list -l name -x -d 'List only entries whose names match the pattern'
complete -c tavrin-list -l iname -x -d 'Like --name, letters in either case'
complete -c tavrin-list -l exclude -x -d 'Neither list nor enter entries whose names match the pattern'
complete -c tavrin-list -l files0-from -r -F -d 'Read NUL-separated folders from the file (- for standard input)'
complete -c tavrin-list -s 0 -l null -d 'Write each field raw, followed by a NUL'
complete -c tavrin-list -s j -l threads -x -d 'Threads reading folders (1: one, 0: chosen for the machine)'
complete -c tavrin-list -l help -d 'Show the options and exit'
complete -c tavrin-list -s V -l version -d 'Show the version and exit'
# Only folders are listed.
complete -c tavrin-list -x -a '(__fish_complete_directories (commandline -ct))'
