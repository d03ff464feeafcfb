#!/usr/bin/env bash
# tavrin-list's catalogues (GNU gettext), for the build and its tests:
#
#   catalogues.sh update FOLDER SOURCE...
#       makes the template of every text marked in SOURCE... and, where it holds
#       other texts than FOLDER/tavrin-list.pot, writes it there; then merges it
#       into every FOLDER/LANG.po (new texts come in untranslated, changed ones
#       as fuzzy, to be translated).
#   catalogues.sh check-template FOLDER SOURCE...
#       fails when FOLDER/tavrin-list.pot is not the template of SOURCE...
#   catalogues.sh check-complete PO SOURCE...
#       fails while PO lacks a translation of a text of SOURCE..., holds a fuzzy
#       one, or one that msgfmt --check refuses.
#   catalogues.sh check-marked SOURCE...
#       fails when a string in SOURCE... reads as a message (words and spaces, or
#       a capital letter starting a word) but is not marked for translation.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# template OUT SOURCE...: the template of the marked texts, its creation date dropped
# (so that it changes only with the texts).
template() {
    local out=$1
    shift
    xgettext --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ --keyword=ngettext:1,2 \
        --add-comments=TRANSLATORS: --add-location=file --package-name=tavrin-list \
        --output="$out" "$@"
    sed -i '/^"POT-Creation-Date: /d' "$out"
}

command=$1
shift
case $command in
update)
    folder=$1
    shift
    template "$work/tavrin-list.pot" "$@"
    if ! cmp -s "$work/tavrin-list.pot" "$folder/tavrin-list.pot"; then
        cp "$work/tavrin-list.pot" "$folder/tavrin-list.pot"
        echo "catalogues.sh: $folder/tavrin-list.pot brought up to date"
    fi
    for po in "$folder"/*.po; do
        [[ -e $po ]] || continue
        msgmerge --quiet --update --backup=none --add-location=file "$po" "$folder/tavrin-list.pot"
    done
    ;;
check-template)
    folder=$1
    shift
    template "$work/tavrin-list.pot" "$@"
    if ! diff -u "$folder/tavrin-list.pot" "$work/tavrin-list.pot"; then
        echo "FAIL: tavrin-list.pot is not the template of today's texts:"
        echo "  cmake --build --preset release --target tavrin_list_update_translations"
        exit 1
    fi
    echo "tavrin-list.pot holds every marked text of the sources"
    ;;
check-complete)
    po=$1
    shift
    template "$work/tavrin-list.pot" "$@"
    msgmerge --quiet --no-fuzzy-matching -o "$work/merged.po" "$po" "$work/tavrin-list.pot"
    msgfmt --check --output-file=/dev/null "$work/merged.po"
    untranslated=$(msgattrib --untranslated --no-obsolete "$work/merged.po" | grep -c '^msgid ' || true)
    fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$po" | grep -c '^msgid ' || true)
    # The header counts as one message in either list when there are others.
    if ((untranslated > 0 || fuzzy > 0)); then
        msgattrib --untranslated --no-obsolete "$work/merged.po" | grep -A1 '^msgid ' || true
        msgattrib --only-fuzzy --no-obsolete "$po" | grep -A1 '^msgid ' || true
        echo "FAIL: $po lacks translations (untranslated or fuzzy above):"
        echo "  cmake --build --preset release --target tavrin_list_update_translations"
        echo "  then translate them in $po"
        exit 1
    fi
    echo "$po translates every text"
    ;;
check-marked)
    xgettext --language=C++ --from-code=UTF-8 --extract-all --add-location=file \
        --output="$work/all.pot" "$@" 2>/dev/null
    template "$work/marked.pot" "$@"
    sed -i 's/charset=CHARSET/charset=UTF-8/' "$work/all.pot" "$work/marked.pot"
    # Every marked string, plural forms too (msgen copies each into its
    # translations), each followed by a NUL; every string with its place.
    msgen --output-file="$work/marked-en.po" "$work/marked.pot"
    msgexec --input="$work/marked-en.po" sh -c 'cat; printf "\0"' >"$work/marked"
    msgexec --input="$work/all.pot" \
        sh -c 'printf "%s\0" "$MSGEXEC_MSGID"' >"$work/all"
    declare -A marked
    while IFS= read -r -d '' text; do
        [[ -n $text ]] && marked[$text]=1
    done <"$work/marked"
    # Words with a space between them, or a capital letter starting a word.
    message='[[:alpha:]]{2,} +[[:alpha:]]|(^|[^[:alnum:]_-])[[:upper:]][[:lower:]]+'
    : >"$work/found"
    while IFS= read -r -d '' text; do
        [[ -z $text || -n ${marked[$text]+set} || ! $text =~ $message ]] && continue
        printf 'not marked: "%s"\n' "$text" >>"$work/found"
        grep -nF -- "\"$text\"" "$@" >>"$work/found" || true
    done <"$work/all"
    if [[ -s $work/found ]]; then
        cat "$work/found"
        echo "FAIL: the strings above read as messages but are not marked: _(\"...\") where"
        echo "  shown, N_(\"...\") in a table, ngettext(...) for a count"
        exit 1
    fi
    echo "every message of the sources is marked for translation"
    ;;
*)
    echo "catalogues.sh: unknown command: $command" >&2
    exit 2
    ;;
esac
