#!/bin/bash
# Installs the tavrin-list component into a temporary folder and loads its shell
# completion from there, the way SHELL finds it, then asks it for completions.
# Usage: check-completion.sh bash|zsh|fish CMAKE_COMMAND BUILD_DIR
# Exits 77 (skipped) when the shell is not installed.
set -u
shell=$1 cmake=$2 build=$3
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v "$shell" >/dev/null 2>&1; then
    echo "$shell is not installed: its completion is not tested (apt-get install $shell)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" "$cmake" --install "$build" --component tavrin-list --prefix /usr >/dev/null ||
    { echo "cmake --install failed"; exit 1; }
share=$work/root/usr/share
# A folder to complete in: folders alpha and "a b", a file afile, a folder -r.
mkdir -p "$work/here/alpha" "$work/here/a b" "$work/here/-dash"
touch "$work/here/afile"
cd "$work/here" || exit 1

failures=0
# expect NAME WANTED GOT: WANTED and GOT are sorted newline-separated lists.
expect() {
    if [[ $2 != "$3" ]]; then
        printf 'FAIL %s\n  wanted: %s\n  got:    %s\n' "$1" "${2//$'\n'/ | }" "${3//$'\n'/ | }"
        failures=$((failures + 1))
    else
        printf 'ok   %s\n' "$1"
    fi
}

# Each case: the words typed (the last one being completed), and what must come.
# Prints "NAME<TAB>WORDS..." lines for the drivers.
cases=(
    "option_prefix|--sh|--show"
    "long_options|--f|--file-size|--files0-from|--folder-sizes|--folders-first|--format|--full-path"
    "depth_option|--max|--max-depth"
    "show_values| --show |both|files|folders|none"
    "show_value_prefix|--show f|files|folders"
    "folders_only|a|a b/|alpha/"
    "folder_after_switches|-r --size al|alpha/"
    "after_double_dash|-- -|-dash/"
    "sort_option|--so|--sort"
    "reverse_option|--rev|--reverse"
    "folders_first_option|--folders|--folders-first"
    "type_values|--type |b|c|d|f|l|p|s"
    "changed_options|--chan|--changed-before|--changed-within"
    "pattern_options|--na|--name"
    "no_follow_option|--no-f|--no-follow"
    "folder_list_option|--files0|--files0-from"
    "folder_after_sort|--sort al|alpha/"
    "folder_after_pattern|--name x al|alpha/"
    "file_list|--files0-from af|afile"
    "columns_first|--columns na|name"
    "time_styles|--time-style f|full-iso"
    "formats|--format j|json"
    # -h is no option (ls gives it to --human-readable).
    "no_short_help|-h|"
)

# Every long option the program's help shows (which is made from its option
# table) is offered after "--", and nothing else.
help_options=$(LC_ALL=C "$work/root/usr/bin/tavrin-list" --help |
    sed -n 's/^  \(-[^ ], \|    \)\(--[a-z0-9-]*\).*/\2/p' | sort -u)
if (($(wc -l <<<"$help_options") < 10)); then
    echo "FAIL: the help shows too few options: $help_options"
    exit 1
fi
cases+=("every_long_option|--|$(tr '\n' '|' <<<"$help_options")")

run_bash() {  # WORDS: prints the completions, one a line, sorted
    XDG_DATA_DIRS=$share bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion 2>/dev/null ||
            { echo "bash-completion is not installed" >&2; exit 77; }
        __load_completion tavrin-list || { echo "not found where bash looks" >&2; exit 1; }
        registered=$(complete -p tavrin-list) || exit 1
        func=${registered#*-F }; func=${func%% *}
        read -r -a COMP_WORDS <<<"tavrin-list $1"
        [[ $1 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="tavrin-list $1"; COMP_POINT=${#COMP_LINE}
        "$func" tavrin-list "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        for c in "${COMPREPLY[@]}"; do
            # bash adds the "/" of a folder itself (-o filenames)
            [[ -d $c ]] && c=$c/
            printf "%s\n" "$c"
        done | sort' _ "$1"
}

run_fish() {
    # fish loads a completion from its path only for a command it can find, and sets
    # the path up in its own start-up files (so no --no-config); HOME keeps the
    # user's files out.
    HOME=$work/home PATH=$work/root/usr/bin:$PATH XDG_DATA_DIRS=$share TAVRIN_WORDS=$1 fish -c '
        complete -C "tavrin-list $TAVRIN_WORDS" | string replace -r "\t.*" "" | sort'
}

run_zsh() {
    TAVRIN_WORDS=$1 TAVRIN_FPATH=$share/zsh/vendor-completions HOME=$work/home \
        timeout 60 zsh -f "$here/zsh-complete.zsh" |
        sed -n 's/^.*<m>\(.*\)<\/m>.*$/\1/p' | sort -u
}

for c in "${cases[@]}"; do
    IFS='|' read -r name words rest <<<"$c"
    wanted=$(tr '|' '\n' <<<"$rest" | sed '/^$/d' | sort)
    got=$("run_$shell" "$words")
    status=$?
    [[ $status == 77 ]] && { echo "$shell: bash-completion is not installed: skipped"; exit 77; }
    expect "$shell $name" "$wanted" "$got"
done

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all $shell completion cases passed"
