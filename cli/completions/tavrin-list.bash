# bash completion for tavrin-list                                  -*- shell-script -*-

_tavrin_list() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--show=fo": bash splits the word at "=".
    local joined=0
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        cur=
        joined=1
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
        joined=1
    fi
    COMPREPLY=()
    case $prev in
        --show)
            mapfile -t COMPREPLY < <(compgen -W 'files folders both none' -- "$cur")
            return
            ;;
        --sort)
            # Its value only ever follows "=": "--sort FOLDER" is a folder.
            if ((joined)); then
                mapfile -t COMPREPLY < <(compgen -W 'name size time extension none' -- "$cur")
                return
            fi
            ;;
        --type)
            mapfile -t COMPREPLY < <(compgen -W 'f d l p s b c' -- "$cur")
            return
            ;;
        --columns)
            # Names separated by commas: the one after the last comma is completed.
            local done=
            [[ $cur == *,* ]] && done=${cur%,*},
            mapfile -t COMPREPLY < <(compgen -P "$done" -W 'name path size modified created
                accessed extension type permissions owner group target items total-items' \
                -- "${cur##*,}")
            compopt -o nospace 2>/dev/null
            return
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'tsv csv json html' -- "$cur")
            return
            ;;
        --time-style)
            mapfile -t COMPREPLY < <(compgen -W 'default long-iso full-iso iso8601 +' -- "$cur")
            return
            ;;
        --max-depth | -j | --threads | --name | --iname | --exclude | --extension | --file-size | \
            --changed-within | --changed-before)
            return # a number or a pattern: nothing to offer
            ;;
        --files0-from)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
    esac

    local i options=1
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && options=0
    done
    if ((options)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--show --recursive -r --columns --full-path --size
            --folder-sizes --date --header --time-style --human-readable --si --format --bom --csv-safe
            --hidden --max-depth --one-file-system -x --no-follow -P --sort --reverse
            --folders-first --name --iname --exclude --type --extension --file-size
            --changed-within --changed-before --files0-from --null -0 --threads -j --help
            --version -V' -- "$cur")
        return
    fi
    # Only folders are listed.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}
complete -F _tavrin_list tavrin-list
