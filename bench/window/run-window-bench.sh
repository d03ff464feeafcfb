#!/usr/bin/env bash
# The window against tavrin-list on the same tree, in one run, interleaved:
# List (click to completion box) vs tavrin-list > /dev/null with the same options,
# Copy, scrolling to the end, and the window's peak memory against the listing size.
#   bench/window/run-window-bench.sh [TREE] [RUNS]
# TREE defaults to the 1M-entry tree of bench/run-lister-bench.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/release}
runs=${2:-5}
tree=${1:-${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}/tree-1000000-seed42}

bash "$root/scripts/setup.sh"
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$build" --target tavrin-list bench_window_listing bench_gen_tree >/dev/null
if [ ! -d "$tree" ]; then
  echo "generating $tree"
  mkdir -p "$(dirname "$tree")"
  "$build/bench/bench_gen_tree" "$tree" 1000000 42
fi

list="$build/cli/tavrin-list"
window="$build/bench/window/bench_window_listing"
options=(--show both --recursive --full-path --size --date)
bytes=$("$list" "${options[@]}" "$tree" | wc -c)
lines=$("$list" "${options[@]}" "$tree" | wc -l)

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
declare -a cli_s list_s copy_s scroll_ms rss
for ((i = 0; i <= runs; i++)); do
  start=$(date +%s%N)
  "$list" "${options[@]}" "$tree" >/dev/null || true
  end=$(date +%s%N)
  out=$("$window" "$tree")
  [ "$i" -eq 0 ] && continue  # warm-up
  cli_s+=("$(echo "($end - $start) / 1000000000" | bc -l)")
  list_s+=("$(sed -n 's/^list_s=//p' <<<"$out")")
  copy_s+=("$(sed -n 's/^copy_s=//p' <<<"$out")")
  scroll_ms+=("$(sed -n 's/^scroll_paint_ms=//p' <<<"$out")")
  rss+=("$(sed -n 's/^peak_rss_kib=//p' <<<"$out")")
  wlines=$(sed -n 's/^lines=//p' <<<"$out")
done
[ "$wlines" -eq "$lines" ] || echo "warning: window has $wlines lines, tavrin-list $lines"

c=$(printf '%s\n' "${cli_s[@]}" | median)
l=$(printf '%s\n' "${list_s[@]}" | median)
cp=$(printf '%s\n' "${copy_s[@]}" | median)
s=$(printf '%s\n' "${scroll_ms[@]}" | median)
r=$(printf '%s\n' "${rss[@]}" | median)
printf 'tree: %s (%d lines, %d bytes of listing), median of %d runs\n' "$tree" "$lines" "$bytes" "$runs"
printf '| measure | figure | target |\n|---|---|---|\n'
printf '| tavrin-list > /dev/null | %.2f s | |\n' "$c"
printf '| window: List click to completion box | %.2f s (%.2fx tavrin-list) | <= 1.5x |\n' "$l" "$(echo "$l / $c" | bc -l)"
printf '| window: Copy (clipboard text built and set) | %.2f s | <= 1 s |\n' "$cp"
printf '| window: scroll to end and paint one screen | %.1f ms | < 20 ms |\n' "$s"
printf '| window: peak memory | %.0f MiB (%.2fx the listing) | <= 3x |\n' "$(echo "$r / 1024" | bc -l)" "$(echo "$r * 1024 / $bytes" | bc -l)"
