#!/usr/bin/env bash
# The compiled-in resources are the same bytes from two copies of the tree in
# different folders whose files have different times, with no SOURCE_DATE_EPOCH
# in the environment: rcc stamps the release's time, not the files'. Only rcc's
# comments (which name the files' paths, and are not compiled) may differ.
#   check-rcc-reproducible.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
status=0
made=()
for copy in one a-second-copy-elsewhere; do
  mkdir -p "$work/$copy"
  tar -C "$source_dir" --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . |
    tar -C "$work/$copy" -xf -
  [ "$copy" = one ] || find "$work/$copy" -exec touch -h -d '2001-02-03 04:05:06' {} +
  if ! env -u SOURCE_DATE_EPOCH cmake -S "$work/$copy" -B "$work/$copy/out" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF >"$work/$copy.log" 2>&1 ||
    ! env -u SOURCE_DATE_EPOCH cmake --build "$work/$copy/out" --target tavrin_rcc >>"$work/$copy.log" 2>&1; then
    tail -n 20 "$work/$copy.log"
    echo "FAIL: configuring or running rcc in $copy failed"
    exit 1
  fi
  grep -v '^ *//' "$work/$copy/out/resources/qrc_tavrin.cpp" >"$work/$copy.cpp"
  made+=("$work/$copy.cpp")
done
if cmp "${made[@]}"; then
  echo "PASS: the compiled resources are the same ($(wc -c <"${made[0]}") bytes without comments)"
else
  diff "${made[@]}" | head -n 10
  echo "FAIL: the compiled resources differ between the two copies"
  status=1
fi
[ $status -eq 0 ] && rm -rf "$work"
exit $status
