# bash completion for tavrin-list                                  -*- shell-script -*-

_tavrin_list() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--show=fo": bash splits the word at "=".
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    COMPREPLY=()
    case $prev in
        --show)
            mapfile -t COMPREPLY < <(compgen -W 'files folders both none' -- "$cur")
            return
            ;;
        --max-depth | -j | --threads)
            return # a number: nothing to offer
            ;;
    esac

    local i options=1
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && options=0
    done
    if ((options)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--show --recursive -r --full-path --size --date
            --hidden --max-depth --one-file-system -x --null -0 --threads -j --help -h
            --version -V' -- "$cur")
        return
    fi
    # Only folders are listed.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}
complete -F _tavrin_list tavrin-list
