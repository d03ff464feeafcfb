#!/usr/bin/env bash
# The hardening flags as the compiler gets them (compile_commands.json of a
# configure without the window): our _FORTIFY_SOURCE level by default, a
# packager's own level kept untouched, and stack clash and control-flow protection
# where the compiler has them.
#   check-hardening-flags.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

commands() {  # commands NAME [ARGS...]: the compile commands of one configure
  local name=$1
  shift
  # A fresh cache each time: the compiler checks are cached.
  cmake -S "$source_dir" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_GUI=OFF \
    -DTAVRIN_BUILD_TESTS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -n 20 "$work/$name.log"; return 1; }
  grep '"command"' "$work/$name/compile_commands.json" | grep 'lister/walk/ListFolder.cpp'
}

ours=$(commands ours) || fail "the default configure failed"
grep -q -- '-D_FORTIFY_SOURCE=2' <<<"$ours" || fail "no _FORTIFY_SOURCE=2 by default: $ours"
for flag in -fstack-clash-protection -fcf-protection; do
  if echo 'int main(){}' | c++ -x c++ -Werror "$flag" -o /dev/null - 2>/dev/null; then
    grep -q -- "$flag" <<<"$ours" || fail "the compiler has $flag, the build does not use it"
  fi
done

packager=$(commands packager "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=3") || fail "the packager's configure failed"
grep -q -- '-D_FORTIFY_SOURCE=3' <<<"$packager" || fail "the packager's level is gone: $packager"
grep -q -- '_FORTIFY_SOURCE=2' <<<"$packager" && fail "a second level beside the packager's: $packager"

[ $status -eq 0 ] && echo "PASS: hardening flags as expected"
rm -rf "$work"
exit $status
