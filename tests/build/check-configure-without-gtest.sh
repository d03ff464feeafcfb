#!/usr/bin/env bash
# Configures the project as a machine with only the build packages would, GoogleTest
# hidden from CMake: by default the configure succeeds without the tests (and says
# so) and without the benchmarks, while asking for the tests outright fails naming
# GoogleTest.
#   check-configure-without-gtest.sh SOURCE_DIR WORK_DIR ON|OFF (the window)
set -uo pipefail
source_dir=$1 work=$2 gui=$3
rm -rf "$work" && mkdir -p "$work"
status=0

configure() {  # configure NAME [ARGS...]: the log goes to WORK/NAME.log
  local name=$1
  shift
  cmake -S "$source_dir" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTAVRIN_BUILD_GUI="$gui" "$@" >"$work/$name.log" 2>&1
}

if ! configure default; then
  echo "FAIL: without GoogleTest the default configure failed:"
  tail -n 20 "$work/default.log"
  status=1
else
  grep -q 'GoogleTest not found' "$work/default.log" ||
    { echo "FAIL: the configure did not say that the tests are left out"; status=1; }
  if [ -e "$work/default/tests" ]; then
    echo "FAIL: the tests were configured without GoogleTest"
    status=1
  fi
  # A newcomer's build (scripts/start) makes no benchmark programs.
  if grep -q 'bench_gen_tree' "$work/default/build.ninja"; then
    echo "FAIL: the default configure builds the benchmarks"
    status=1
  fi
  # The program itself is still configured in full.
  targets=(tavrin-list)
  [ "$gui" = ON ] && targets+=(tavrin-utility)
  for target in "${targets[@]}"; do
    grep -q "build $target\b\|/$target:" "$work/default/build.ninja" ||
      { echo "FAIL: no target $target"; status=1; }
  done
fi

if configure tests-on -DTAVRIN_BUILD_TESTS=ON; then
  echo "FAIL: TAVRIN_BUILD_TESTS=ON configured without GoogleTest"
  status=1
elif ! grep -q 'GTest' "$work/tests-on.log"; then
  echo "FAIL: TAVRIN_BUILD_TESTS=ON failed without naming GoogleTest:"
  tail -n 20 "$work/tests-on.log"
  status=1
fi

[ $status -eq 0 ] && echo "without GoogleTest: tests left out by default, required when ON"
rm -rf "$work"
exit $status
