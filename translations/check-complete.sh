#!/usr/bin/env bash
# Whether a catalogue translates every text of the code as it is now: lupdate merges
# the code's texts into a copy of it; any text left unfinished (new, or changed in the
# code) fails, named with its context.
#   check-complete.sh LUPDATE CATALOGUE.ts WORK_DIR [LUPDATE_OPTION...] SOURCE...
set -uo pipefail
lupdate=$1 catalogue=$2 work=$3
shift 3
rm -rf "$work" && mkdir -p "$work"
copy=$work/$(basename "$catalogue")
cp "$catalogue" "$copy"
"$lupdate" "$@" -ts "$copy" || { echo "FAIL: lupdate failed"; exit 1; }
unfinished=$(python3 - "$copy" <<'PY'
import sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        # A counted text gives each of the language's forms.
        forms = [translation] if translation is not None else []
        if message.get("numerus") == "yes" and translation is not None:
            forms = translation.findall("numerusform")
        if (translation is None or translation.get("type") == "unfinished" or not forms
                or any(not (form.text or "").strip() for form in forms)):
            print(f"  {name}: {message.findtext('source')!r}")
PY
)
if [ -n "$unfinished" ]; then
  echo "FAIL: $(basename "$catalogue") has no translation for:"
  echo "$unfinished"
  echo "(cmake --build --preset release --target tavrin_update_translations adds them to the .ts)"
  exit 1
fi
echo "PASS: $(basename "$catalogue") translates every text"
rm -rf "$work"
