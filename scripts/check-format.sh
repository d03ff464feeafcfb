#!/usr/bin/env bash
# Checks that every C++ file under version control is formatted as .clang-format
# says, changing nothing. Names each file that is not and exits 1; exits 2 when
# clang-format or git is missing. To format a file: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format}
command -v "$formatter" >/dev/null 2>&1 || { echo "check-format.sh: $formatter is not installed" >&2; exit 2; }
command -v git >/dev/null 2>&1 || { echo "check-format.sh: git is not installed" >&2; exit 2; }

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp')
[[ ${#files[@]} -gt 0 ]] || { echo "check-format.sh: no C++ files found" >&2; exit 2; }

unformatted=()
for file in "${files[@]}"; do
    "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [[ ${#unformatted[@]} -gt 0 ]]; then
    echo "Not formatted with $formatter (${#unformatted[@]} of ${#files[@]} files):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
