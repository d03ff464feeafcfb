#!/usr/bin/env bash
# Export as PDF of a long listing (100,000 lines by default) through the window's
# command, on 1, 2, 4 and all of this machine's cores (taskset): the time from
# the command to the file, the same lines saved as text for scale, the pages and
# bytes, and the longest gap between two ticks of a 10 ms timer on the GUI thread
# meanwhile (target: at most 100 ms, with a verdict). Median of RUNS runs.
#   bench/window/run-pdf-bench.sh [LINES] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/release}
lines=${1:-100000}
runs=${2:-3}

(cd "$root" && cmake --preset release >/dev/null)
cmake "$build" -DTAVRIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_window_pdf >/dev/null
bench="$build/bench/window/bench_window_pdf"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
field() { sed -n "s/^$1=//p" <<<"$2"; }
verdict() { if (($(echo "$1 <= $2" | bc -l))); then echo met; else echo "NOT met"; fi; }
cores=$(nproc)
printf 'Export as PDF of %d lines, median of %d runs\n' "$lines" "$runs"
printf '| cores | PDF | ÷ text save | CPU | pages | size | longest GUI gap (target ≤ 100 ms) |\n'
printf '|---|---|---|---|---|---|---|\n'
for n in 1 2 4 "$cores"; do
  ((n <= cores)) || continue
  declare -a pdf=() text=() cpu=() gap=()
  for ((i = 0; i < runs; i++)); do
    result=$(taskset -c "0-$((n - 1))" "$bench" "$lines" "$out")
    pdf+=("$(field pdf_s "$result")")
    text+=("$(field text_save_ms "$result")")
    cpu+=("$(field pdf_cpu_s "$result")")
    gap+=("$(field longest_tick_gap_ms "$result")")
    bytes=$(field pdf_bytes "$result")
    pdf_file=$(field pdf "$result")
    pages=$(pdfinfo "$pdf_file" 2>/dev/null | sed -n 's/^Pages: *//p')
    rm -f "$pdf_file"
  done
  p=$(printf '%s\n' "${pdf[@]}" | median)
  t=$(printf '%s\n' "${text[@]}" | median)
  c=$(printf '%s\n' "${cpu[@]}" | median)
  g=$(printf '%s\n' "${gap[@]}" | median)
  printf '| %d | %.2f s | %.0f× (text %.0f ms) | %.2f s | %s | %.1f MiB | %.1f ms: %s |\n' \
    "$n" "$p" "$(echo "$p * 1000 / $t" | bc -l)" "$t" "$c" "${pages:-?}" \
    "$(echo "$bytes / 1048576" | bc -l)" "$g" "$(verdict "$g" 100)"
done
