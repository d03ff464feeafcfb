#!/usr/bin/env bash
# Whether every man page's catalogue of one language translates every paragraph
# of today's English page: po4a brings a copy of the catalogues up to date with the
# pages (as tavrin_update_man_translations would), and each paragraph left
# untranslated or fuzzy (changed in English since it was translated) fails, named
# with its page.
#   check-complete.sh LANG PO4A MSGATTRIB PO4A_CONFIG CATALOGUES COPY PAGE...
set -uo pipefail
language=$1 po4a=$2 msgattrib=$3 config=$4 catalogues=$5 copy=$6
shift 6
rm -rf "$copy" && mkdir -p "$copy" && cp -R "$catalogues"/. "$copy"/
"$po4a" --no-translations --quiet "$config" >/dev/null || { echo "FAIL: po4a failed"; exit 1; }
status=0
for page in "$@"; do
  catalogue=$copy/$page/$language.po
  if [ ! -f "$catalogue" ]; then
    echo "FAIL: translations/man/$page/$language.po is missing"
    status=1
    continue
  fi
  missing=$("$msgattrib" --no-obsolete --untranslated --no-wrap "$catalogue" | grep '^msgid ' | sed -e 1d -e 's/^msgid /  /')
  fuzzy=$("$msgattrib" --no-obsolete --only-fuzzy --no-wrap "$catalogue" | grep '^msgid ' | sed -e 1d -e 's/^msgid /  /')
  if [ -n "$missing$fuzzy" ]; then
    echo "FAIL: translations/man/$page/$language.po does not translate today's $page.1:"
    if [ -n "$missing" ]; then echo "untranslated:"; echo "$missing"; fi
    if [ -n "$fuzzy" ]; then echo "changed since translated (fuzzy):"; echo "$fuzzy"; fi
    status=1
  else
    echo "PASS: $page.1 is translated in full ($language)"
  fi
done
if [ $status -ne 0 ]; then
  echo "(cmake --build --preset release --target tavrin_update_man_translations brings them into translations/man)"
fi
rm -rf "$copy"
exit $status
