#!/usr/bin/env bash
# The window against tavrin-list on the same tree, in one run, interleaved, every
# option on: List (click to the completion box) vs tavrin-list > /dev/null, the
# longest gap between two ticks of a 10 ms timer on the GUI thread during the
# listing, Esc to the "Listing Stopped" box, and the window's peak memory after
# List + Copy + Ctrl+C against the listing's size, the paint of the last page,
# and find: a full path near the end typed with the caret on the first line, to
# the match selected and to every match counted, with the longest tick gap
# meanwhile. Then one run on a virtual X
# display (Xvfb) where xclip reads the copied listing as UTF8_STRING, for the peak
# memory while another program pastes it.
#   bench/window/run-window-bench.sh [TREE] [RUNS]
# TREE defaults to the 3M-entry tree made by bench_gen_tree (seed 42).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/release}
runs=${2:-5}
tree=${1:-${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}/tree-3000000-seed42}

bash "$root/scripts/setup.sh"
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$build" --target tavrin-list bench_window_listing bench_gen_tree >/dev/null
if [ ! -d "$tree" ]; then
  echo "generating $tree"
  mkdir -p "$(dirname "$tree")"
  "$build/bench/bench_gen_tree" "$tree" 3000000 42
fi

list="$build/cli/tavrin-list"
window="$build/bench/window/bench_window_listing"
options=(--show both --recursive --full-path --size --date)
bytes=$("$list" "${options[@]}" "$tree" | wc -c)
lines=$("$list" "${options[@]}" "$tree" | wc -l)

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
field() { sed -n "s/^$1=//p" <<<"$2"; }
declare -a cli_s list_s gap_ms esc_ms rss paint_ms find_ms count_ms find_gap_ms find_cpu count_cpu
for ((i = 0; i <= runs; i++)); do
  start=$(date +%s%N)
  "$list" "${options[@]}" "$tree" >/dev/null || true
  end=$(date +%s%N)
  out=$("$window" "$tree")
  [ "$i" -eq 0 ] && continue  # warm-up
  cli_s+=("$(echo "($end - $start) / 1000000000" | bc -l)")
  list_s+=("$(field list_s "$out")")
  gap_ms+=("$(field longest_tick_gap_ms "$out")")
  esc_ms+=("$(field esc_to_stopped_ms "$out")")
  rss+=("$(field peak_rss_kib "$out")")
  paint_ms+=("$(field scroll_paint_ms "$out")")
  find_ms+=("$(field find_next_ms "$out")")
  count_ms+=("$(field find_count_ms "$out")")
  find_gap_ms+=("$(field find_longest_tick_gap_ms "$out")")
  find_cpu+=("$(field find_next_cpu_ms "$out")")
  count_cpu+=("$(field find_count_cpu_ms "$out")")
  find_where="line $(field find_line "$out"), count \"$(field find_count "$out")\""
  wlines=$(field lines "$out")
done
[ "$wlines" -eq "$lines" ] || echo "warning: window has $wlines lines, tavrin-list $lines"

# One run on a virtual display, with another program pasting the listing.
paste_rss=""
if command -v Xvfb >/dev/null && command -v xclip >/dev/null; then
  for ((n = 150; n < 250; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || break
  done
  Xvfb ":$n" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT  # also when the run fails
  sleep 1
  out=$(DISPLAY=":$n" "$window" "$tree" --paste)
  # The listing with CR LF, each invalid UTF-8 byte pasted as U+FFFD (3 bytes).
  pasted=$(field pasted_bytes "$out")
  [ "$pasted" -ge $((bytes + lines)) ] || echo "warning: pasted $pasted bytes, at least $((bytes + lines)) expected"
  paste_rss=$(field paste_peak_rss_kib "$out")
fi

c=$(printf '%s\n' "${cli_s[@]}" | median)
l=$(printf '%s\n' "${list_s[@]}" | median)
g=$(printf '%s\n' "${gap_ms[@]}" | median)
gmax=$(printf '%s\n' "${gap_ms[@]}" | sort -g | tail -1)
e=$(printf '%s\n' "${esc_ms[@]}" | median)
r=$(printf '%s\n' "${rss[@]}" | median)
p=$(printf '%s\n' "${paint_ms[@]}" | median)
fn=$(printf '%s\n' "${find_ms[@]}" | median)
fc=$(printf '%s\n' "${count_ms[@]}" | median)
fg=$(printf '%s\n' "${find_gap_ms[@]}" | median)
fcpu=$(printf '%s\n' "${find_cpu[@]}" | median)
ccpu=$(printf '%s\n' "${count_cpu[@]}" | median)
fgmax=$(printf '%s\n' "${find_gap_ms[@]}" | sort -g | tail -1)
printf 'tree: %s (%d lines, %d bytes of listing), median of %d runs\n' "$tree" "$lines" "$bytes" "$runs"
printf '| measure | figure | target |\n|---|---|---|\n'
printf '| tavrin-list > /dev/null | %.2f s | |\n' "$c"
printf '| List click to "Listing Complete" | %.2f s (%.3fx tavrin-list) | <= 1.05x |\n' "$l" "$(echo "$l / $c" | bc -l)"
printf '| longest gap between two 10 ms ticks during the listing | %.1f ms (worst run %.1f ms) | <= 50 ms |\n' "$g" "$gmax"
printf '| Esc to "Listing Stopped" | %.1f ms | <= 100 ms |\n' "$e"
printf '| scroll to the end and paint the page | %.2f ms | <= 2 ms |\n' "$p"
printf '| find from the first line to a match near the end (%s) | %.0f ms (GUI thread CPU %.0f ms) | <= 300 ms |\n' "$find_where" "$fn" "$fcpu"
printf '| find: every match counted | %.0f ms (GUI thread CPU %.0f ms) | <= 1000 ms |\n' "$fc" "$ccpu"
printf '| longest gap between two 10 ms ticks while finding and counting | %.1f ms (worst run %.1f ms) | <= 50 ms |\n' "$fg" "$fgmax"
printf '| peak memory after List + Copy + Ctrl+C | %.0f MiB (%.2fx the listing) | <= 1.3x |\n' "$(echo "$r / 1024" | bc -l)" "$(echo "$r * 1024 / $bytes" | bc -l)"
if [ -n "$paste_rss" ]; then
  printf '| peak memory while xclip pastes it as UTF8_STRING | %.0f MiB (%.2fx the listing) | <= 2.3x |\n' "$(echo "$paste_rss / 1024" | bc -l)" "$(echo "$paste_rss * 1024 / $bytes" | bc -l)"
fi
