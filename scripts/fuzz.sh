#!/bin/sh
# Builds the libFuzzer targets with clang++ in a build folder of their own and runs
# each for a given time, one after another, keeping a corpus per target.
#
#   scripts/fuzz.sh [--seconds N] [--build-dir DIR] [--jobs J] [TARGET...]
#   scripts/fuzz.sh --install
#
#   --install       install clang and its libFuzzer run-time (Debian), then exit
#   --seconds N     how long each target runs (default 60)
#   --build-dir DIR where to configure and build (default build-fuzz in the repository);
#                   corpora go to DIR/corpus/TARGET, crashing inputs to DIR/artifacts/TARGET,
#                   logs to DIR/logs/TARGET.log
#   --jobs J        parallel build jobs (default 2)
#   TARGET          fuzz_normalize_folder_path, fuzz_full_path_of, fuzz_listing_line
#                   (default: all three)
#
# Exit status: 0 no finding, 1 a target found a failing input (or failed to run),
# 2 usage or build error, 77 clang++ with libFuzzer is not available (skipped).
set -eu

# What building the fuzzers needs on Debian 12, on top of scripts/setup.sh build.
fuzz_packages="clang libclang-rt-14-dev"

repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
build_dir="$repo/build-fuzz"
jobs=2
targets=""

while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --build-dir) build_dir=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --install)
            # shellcheck disable=SC2086 # one word per package
            exec bash "$repo/scripts/setup.sh" --packages $fuzz_packages ;;
        -h|--help) sed -n '2,/^[^#]/{/^#/p}' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        fuzz_*) targets="$targets $1"; shift ;;
        *) echo "fuzz.sh: unknown argument: $1" >&2; exit 2 ;;
    esac
done
[ -n "$targets" ] || targets="fuzz_normalize_folder_path fuzz_full_path_of fuzz_listing_line"
case "$seconds" in
    ''|*[!0-9]*) echo "fuzz.sh: --seconds needs a whole number" >&2; exit 2 ;;
esac

cxx=""
for candidate in ${CXX_FUZZ:-} clang++ clang++-14; do
    if command -v "$candidate" >/dev/null 2>&1; then
        cxx=$(command -v "$candidate")
        break
    fi
done
if [ -z "$cxx" ]; then
    echo "fuzz.sh: skipped: clang++ is not installed (scripts/fuzz.sh --install)"
    exit 77
fi
# libFuzzer comes with clang's runtime libraries, which may be missing.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    > "$probe/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
        >"$probe/log" 2>&1; then
    echo "fuzz.sh: skipped: $cxx cannot build a libFuzzer program:"
    sed 's/^/  /' "$probe/log" | head -5
    exit 77
fi

generator=""
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    mkdir -p "$build_dir"
    # shellcheck disable=SC2086 # $generator is two words or none
    cmake -S "$repo" -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_COMPILER="$cxx" -DTAVRIN_BUILD_FUZZERS=ON \
        -DTAVRIN_BUILD_GUI=OFF -DTAVRIN_BUILD_TESTS=OFF >"$build_dir/configure.log" 2>&1 || {
        echo "fuzz.sh: configuring $build_dir failed:" >&2
        tail -20 "$build_dir/configure.log" >&2
        exit 2
    }
fi
# shellcheck disable=SC2086 # one word per target
cmake --build "$build_dir" -j "$jobs" --target $targets >"$build_dir/build.log" 2>&1 || {
    echo "fuzz.sh: building the fuzzers failed:" >&2
    tail -30 "$build_dir/build.log" >&2
    exit 2
}

status=0
printf '%-28s %8s %12s %8s  %s\n' target seconds runs coverage result
for target in $targets; do
    binary=$(find "$build_dir" -type f -name "$target" -perm -u+x | head -1)
    corpus="$build_dir/corpus/$target"
    artifacts="$build_dir/artifacts/$target"
    log="$build_dir/logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    dict=""
    case "$target" in
        fuzz_normalize_folder_path|fuzz_full_path_of) dict="-dict=$repo/tests/fuzz/paths.dict" ;;
    esac
    start=$(date +%s)
    result=ok
    # shellcheck disable=SC2086 # $dict is one word or none
    if ! (cd "$build_dir" && "$binary" -max_total_time="$seconds" -timeout=10 \
            -print_final_stats=1 -artifact_prefix="$artifacts/" $dict "$corpus") \
            >"$log" 2>&1; then
        status=1
        # shellcheck disable=SC2012 # libFuzzer names them crash-<hash>, plain ASCII
        found=$(ls -t "$artifacts" 2>/dev/null | head -1)
        result="FINDING: ${found:+$artifacts/$found} (see $log)"
    fi
    elapsed=$(( $(date +%s) - start ))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //')
    printf '%-28s %8s %12s %8s  %s\n' "$target" "$elapsed" "${runs:-?}" "${coverage:-?}" "$result"
    if [ "$result" != ok ]; then
        grep -m1 -A3 -E 'property broken|ERROR: (AddressSanitizer|libFuzzer)|runtime error' \
            "$log" | sed 's/^/    /' || true
    fi
done
exit $status
