#!/usr/bin/env bash
# The window against tavrin-list on the same tree, in one run, interleaved, every
# option on: List (click to the completion box) vs tavrin-list > /dev/null, the
# longest gap between two ticks of a 10 ms timer on the GUI thread during the
# listing, Esc to the "Listing Stopped" box, and the window's peak memory after
# List + Copy + Ctrl+C against the listing's size, the paint of the last page
# (with the header above it), of the header alone and of the page scrolled right
# (the name column frozen), and find: a full path near the end typed with the caret on the first line, to
# the match selected and to every match counted, with the longest tick gap
# meanwhile; List with every column against tavrin-list --columns (when it has
# that switch), and again without the items column. Then one run on a virtual X
# display (Xvfb) where xclip reads the copied listing as UTF8_STRING, for the peak
# memory while another program pastes it. Each figure is printed with its target and
# whether the median met it; the CPU time of both sides (the window's GUI thread
# apart) tells what the wall-clock ratio cannot on a machine shared with other work.
#   bench/window/run-window-bench.sh [TREE] [RUNS]
# TREE defaults to the 3M-entry tree made by bench_gen_tree (seed 42).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build/release}
runs=${2:-5}
tree=${1:-${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}/tree-3000000-seed42}

bash "$root/scripts/setup.sh"
(cd "$root" && cmake --preset release >/dev/null)
# The benchmark programs are built only when asked.
cmake "$build" -DTAVRIN_BUILD_BENCH=ON >/dev/null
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
declare -a cli_s cli_cpu list_s list_cpu list_gui_cpu gap_ms esc_ms rss paint_ms header_ms frozen_ms find_ms count_ms find_gap_ms find_cpu count_cpu
for ((i = 0; i <= runs; i++)); do
  # Wall-clock, user and system seconds (tavrin-list fails where a folder is unreadable).
  timed=$({ TIMEFORMAT="%R %U %S"; time "$list" "${options[@]}" "$tree" >/dev/null 2>&1; } 2>&1) || true
  out=$("$window" "$tree")
  [ "$i" -eq 0 ] && continue  # warm-up
  read -r wall user sys <<<"$timed"
  cli_s+=("$wall")
  cli_cpu+=("$(echo "$user + $sys" | bc -l)")
  list_s+=("$(field list_s "$out")")
  list_cpu+=("$(field list_cpu_s "$out")")
  list_gui_cpu+=("$(field list_gui_cpu_s "$out")")
  gap_ms+=("$(field longest_tick_gap_ms "$out")")
  esc_ms+=("$(field esc_to_stopped_ms "$out")")
  rss+=("$(field peak_rss_kib "$out")")
  paint_ms+=("$(field scroll_paint_ms "$out")")
  header_ms+=("$(field header_paint_ms "$out")")
  frozen_ms+=("$(field frozen_paint_ms "$out")")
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

# Every column: the window with all of the Columns dialog's, tavrin-list with the
# same columns (once it has --columns); then both without the items, the one
# column whose value comes late (its lines wait for their folder to be read).
early_columns=name,path,size,modified,created,accessed,extension,type,owner,group,permissions,target
all_columns=$early_columns,items
if "$list" --help 2>&1 | grep -q -- '--columns'; then
  declare -a all_cli_s all_list_s all_gui_s early_cli_s early_list_s early_gui_s
  for ((i = 0; i <= runs; i++)); do
    timed=$({ TIMEFORMAT="%R"; time "$list" --show both --recursive --columns="$all_columns" "$tree" \
      >/dev/null 2>&1; } 2>&1) || true
    out=$("$window" "$tree" --all-columns)
    early_timed=$({ TIMEFORMAT="%R"; time "$list" --show both --recursive \
      --columns="$early_columns" "$tree" >/dev/null 2>&1; } 2>&1) || true
    early_out=$("$window" "$tree" --first-columns=11)
    [ "$i" -eq 0 ] && continue
    all_cli_s+=("$timed")
    all_list_s+=("$(field list_s "$out")")
    all_gui_s+=("$(field list_gui_cpu_s "$out")")
    early_cli_s+=("$early_timed")
    early_list_s+=("$(field list_s "$early_out")")
    early_gui_s+=("$(field list_gui_cpu_s "$early_out")")
  done
fi

med() { printf '%s\n' "$@" | median; }
worst() { printf '%s\n' "$@" | sort -g | tail -1; }
c=$(med "${cli_s[@]}")
ccpu=$(med "${cli_cpu[@]}")
l=$(med "${list_s[@]}")
lcpu=$(med "${list_cpu[@]}")
lgui=$(med "${list_gui_cpu[@]}")
g=$(med "${gap_ms[@]}")
gmax=$(worst "${gap_ms[@]}")
e=$(med "${esc_ms[@]}")
r=$(med "${rss[@]}")
p=$(med "${paint_ms[@]}")
hp=$(med "${header_ms[@]}")
fp=$(med "${frozen_ms[@]}")
fn=$(med "${find_ms[@]}")
fc=$(med "${count_ms[@]}")
fg=$(med "${find_gap_ms[@]}")
fcpu=$(med "${find_cpu[@]}")
ccount=$(med "${count_cpu[@]}")
fgmax=$(worst "${find_gap_ms[@]}")
ratio=$(echo "$l / $c" | bc -l)
# "met" when FIGURE <= LIMIT.
verdict() { if (($(echo "$1 <= $2" | bc -l))); then echo met; else echo "NOT met"; fi; }
row() { printf '| %s | %s | target ≤ %s | %s |\n' "$1" "$2" "$3" "$(verdict "$4" "$5")"; }
printf 'tree: %s (%d lines, %d bytes of listing), median of %d runs\n' "$tree" "$lines" "$bytes" "$runs"
printf '| measure | figure | target | |\n|---|---|---|---|\n'
printf '| tavrin-list > /dev/null | %.2f s (CPU %.2f s) | | |\n' "$c" "$ccpu"
row 'List click to "Listing Complete" ÷ tavrin-list' \
  "$(printf '%.2f s: %.3f× (CPU %.2f s: %.3f×; GUI thread %.2f s)' "$l" "$ratio" "$lcpu" \
    "$(echo "$lcpu / $ccpu" | bc -l)" "$lgui")" '1.05×' "$ratio" 1.05
row 'longest gap between two 10 ms ticks during the listing' \
  "$(printf '%.1f ms (worst run %.1f ms)' "$g" "$gmax")" '50 ms' "$g" 50
row 'Esc to "Listing Stopped"' "$(printf '%.1f ms' "$e")" '100 ms' "$e" 100
row 'scroll to the end and paint the page' "$(printf '%.2f ms' "$p")" '2 ms' "$p" 2
row 'paint the header' "$(printf '%.2f ms' "$hp")" '2 ms' "$hp" 2
row 'scrolled right: the page (name column frozen) and the header' "$(printf '%.2f ms' "$fp")" \
  '2 ms' "$fp" 2
row "Next from the first line to a match near the end ($find_where)" \
  "$(printf '%.0f ms (GUI thread CPU %.0f ms)' "$fn" "$fcpu")" '300 ms' "$fn" 300
row 'find: every match counted' "$(printf '%.0f ms (GUI thread CPU %.0f ms)' "$fc" "$ccount")" \
  '1000 ms' "$fc" 1000
row 'longest gap between two 10 ms ticks while finding and counting' \
  "$(printf '%.1f ms (worst run %.1f ms)' "$fg" "$fgmax")" '50 ms' "$fg" 50
if [ -n "${all_list_s+x}" ]; then
  # One row from the runs of PREFIX_cli_s, PREFIX_list_s and PREFIX_gui_s.
  columns_row() {
    local -n cli_runs=$2_cli_s list_runs=$2_list_s gui_runs=$2_gui_s
    local c l ratio
    c=$(med "${cli_runs[@]}")
    l=$(med "${list_runs[@]}")
    ratio=$(echo "$l / $c" | bc -l)
    row "$1" "$(printf '%.2f s: %.3f× (tavrin-list %.2f s; GUI thread %.2f s)' "$l" "$ratio" "$c" \
      "$(med "${gui_runs[@]}")")" '1.05×' "$ratio" 1.05
  }
  columns_row 'every column: List ÷ tavrin-list --columns=…' all
  columns_row 'every column but the items: List ÷ tavrin-list --columns=…' early
else
  printf '| every column: List ÷ tavrin-list | not measured: this tavrin-list has no --columns | | |\n'
fi
mem=$(echo "$r * 1024 / $bytes" | bc -l)
row 'peak memory after List + Copy + Ctrl+C' \
  "$(printf '%.0f MiB (%.2f× the listing)' "$(echo "$r / 1024" | bc -l)" "$mem")" '1.3×' "$mem" 1.3
if [ -n "$paste_rss" ]; then
  pmem=$(echo "$paste_rss * 1024 / $bytes" | bc -l)
  row 'peak memory while xclip pastes it as UTF8_STRING' \
    "$(printf '%.0f MiB (%.2f× the listing)' "$(echo "$paste_rss / 1024" | bc -l)" "$pmem")" \
    '2.3×' "$pmem" 2.3
fi
