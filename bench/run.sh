#!/usr/bin/env bash
# Runs the benchmarks on receipt books of growing size, beside the sqlite3 program (and the SQLite C
# API) wherever the same work can be done there, and prints the figures, a growth table and the
# goals with today's figures beside them. No figure is checked: this reports, it does not judge.
#   bench/run.sh             books of 10k, 100k, 300k and 1M receipts (3-18 lines each, 50,000
#                            products, random prices) and a book of the same sizes whose lines sell
#                            the products at their prices; then printing, designer and restore on
#                            the 100k book. Hours on a quiet machine the first time (the books are
#                            made once and kept), about an hour and a half after.
#   bench/run.sh --quick     the 10k and 100k books and the 100k shop book, for development
#   bench/run.sh --small     one 2,000-receipt book, seconds (the test suite runs this so it never rots)
#   bench/run.sh --no-build  use the programs already built
# LANSHI_BENCH_SIZES and LANSHI_BENCH_SHOP_SIZES ("10000 300000") name the sizes of the two series.
# The books are kept in <build>/bench-books, the figures of a run in <build>/bench-results/<time>.
# Cold figures are a fresh process after the kernel's page cache is dropped, which needs root; where
# that is not allowed (or LANSHI_BENCH_NO_DROP=1, or --small) cold only means a fresh process, and
# the output says so. LANSHI_BUILD_DIR names another build folder to run from (CTest gives its own).
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${LANSHI_BUILD_DIR:-build}"
mode=full build=1
for arg in "$@"; do
  case "$arg" in
    --quick) mode=quick ;;
    --small) mode=small ;;
    --no-build) build=0 ;;
    *) echo "usage: bench/run.sh [--quick|--small] [--no-build]" >&2; exit 2 ;;
  esac
done
products=50000 lines=3-18 starts=5
case "$mode" in
  full) sizes=(10000 100000 300000 1000000) shop_sizes=(10000 100000 300000 1000000) ;;
  quick) sizes=(10000 100000) shop_sizes=(100000) starts=3 ;;
  small) sizes=(2000) shop_sizes=(2000) products=2000 starts=2 ;;
esac
# The sizes of a run may be named instead (the books of the missing sizes are made or left out).
if [ -n "${LANSHI_BENCH_SIZES:-}" ]; then read -r -a sizes <<<"$LANSHI_BENCH_SIZES"; fi
if [ -n "${LANSHI_BENCH_SHOP_SIZES:-}" ]; then read -r -a shop_sizes <<<"$LANSHI_BENCH_SHOP_SIZES"; fi

if [ "$build" = 1 ]; then
  ./scripts/install-deps.sh
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" --target lanshi-bench-make-book lanshi-bench-receipts lanshi-bench-stats \
        lanshi-bench-report lanshi-bench-startup lanshi-bench-restore lanshi-bench-designer
fi
export QT_QPA_PLATFORM=offscreen
began=$(date +%s)

drop() { :; }
cold_note="cold = a fresh process; the page cache was NOT dropped (that needs root)"
if [ "$mode" != small ] && [ "${LANSHI_BENCH_NO_DROP:-0}" != 1 ] && [ -w /proc/sys/vm/drop_caches ] &&
   { sync; echo 1 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
  export LANSHI_BENCH_DROP_CACHES=1
  drop() { sync; echo 1 >/proc/sys/vm/drop_caches; }
  cold_note="cold = a fresh process after the kernel's page cache was dropped"
fi

label() { # 10000 -> 10k, 1000000 -> 1M
  if [ $(($1 % 1000000)) = 0 ]; then echo "$(($1 / 1000000))M"; elif [ $(($1 % 1000)) = 0 ]; then echo "$(($1 / 1000))k"; else echo "$1"; fi
}

# The book of n receipts with random or shop prices, made once and kept.
book() {
  local n=$1 prices=$2 folder="$dir/bench-books/$(label "$1")-$2"
  if [ ! -f "$folder/Data/Data.db" ]; then
    echo "== making the book: $n receipts, $lines lines each, $products products, $prices prices, in $folder" >&2
    rm -rf "$folder.part"
    "$dir"/bench/lanshi-bench-make-book "$folder.part" "$n" "$products" "$lines" "$prices" >&2 || return 1
    rm -rf "$folder" && mv "$folder.part" "$folder" || return 1
  fi
  # A book kept from an older layout is brought up to today's, as the program would on opening it.
  "$dir"/bench/lanshi-bench-make-book --upgrade "$folder" >&2 || return 1
  # Direct login on, so that the start-up is measured to the main window without a login.
  sqlite3 "$folder/Data/Data.db" "update tb_Setting set Content = '-1' where Item = 'DirectLogin'" || return 1
  echo "$folder"
}

results="$dir/bench-results/$(date -u '+%Y%m%d-%H%M%S')"
mkdir -p "$results"
echo "== machine: $(nproc) cores, $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "== $cold_note"
echo "== figures kept in $results"

labels=()
for n in "${sizes[@]}"; do
  b=$(book "$n" random)
  l=$(label "$n")
  labels+=("$l")
  export LANSHI_BENCH_RESULTS="$results/$l.tsv"
  echo
  echo "######## book of $l receipts (random prices: nearly every line a group of its own)"
  echo "== receipt window, picker, adding; core calls beside sqlite3"
  drop
  "$dir"/bench/lanshi-bench-receipts "$b"
  echo "== statistics beside today's statements in sqlite3"
  "$dir"/bench/lanshi-bench-stats "$b"
  echo "== start-up: once cold, then $starts times warm (each a fresh process)"
  drop
  LANSHI_BENCH_TAG=cold LANSHI_BENCH_T0=$(date +%s%N) "$dir"/bench/lanshi-bench-startup "$b" | sed 's/^/cold  /'
  for _ in $(seq "$starts"); do
    LANSHI_BENCH_TAG=warm LANSHI_BENCH_T0=$(date +%s%N) "$dir"/bench/lanshi-bench-startup "$b" | sed 's/^/warm  /'
  done
done
shop_labels=()
for n in "${shop_sizes[@]}"; do
  b=$(book "$n" shop)
  l="$(label "$n")-shop"
  shop_labels+=("$l")
  export LANSHI_BENCH_RESULTS="$results/$l.tsv"
  echo
  echo "######## book of $(label "$n") receipts whose lines sell the products at their prices (grouped as in a shop)"
  "$dir"/bench/lanshi-bench-stats "$b"
done
unset LANSHI_BENCH_RESULTS

if [ "$mode" != quick ]; then
  b=$(book "${sizes[$(( ${#sizes[@]} > 1 ? 1 : 0 ))]}" random)
  echo
  echo "######## printing, designer and restore on $b"
  echo "== printing to PDF"
  "$dir"/bench/lanshi-bench-report
  echo "== the template designer"
  if [ "$mode" = small ]; then "$dir"/bench/lanshi-bench-designer --small; else "$dir"/bench/lanshi-bench-designer; fi
  echo "== checking a file to be restored (from the disk: dropped from the page cache first)"
  "$dir"/bench/lanshi-bench-restore "$b"
fi

# fig <label> <key> [median|max|last]: a figure of one book's run, empty when it was not measured.
fig() {
  local file="$results/$1.tsv"
  [ -f "$file" ] || return 0
  awk -F'\t' -v key="$2" -v how="${3:-last}" '
    $1 == key { v[n++] = $2 }
    END {
      if (!n) exit
      if (how == "last") { print v[n-1]; exit }
      for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      print (how == "max" ? v[n-1] : v[int(n/2)])
    }' "$file"
}
num() { if [ -z "$1" ]; then echo "—"; else printf "%.${2:-1}f" "$1"; fi; }
row() { # row <title> <key> <how> <decimals> over the labels given after --
  local title=$1 key=$2 how=$3 dec=$4; shift 5
  printf "| %s |" "$title"
  for l in "$@"; do printf " %s |" "$(num "$(fig "$l" "$key" "$how")" "$dec")"; done
  echo
}
header() {
  printf "| %s |" "$1"; shift
  for l in "$@"; do printf " %s |" "$l"; done; echo
  printf "|---|"; for _ in "$@"; do printf -- "---|"; done; echo
}

echo
echo "######## growth (ms unless noted; warm = median of a series, max = its slowest run)"
header "random prices" "${labels[@]}"
row "first show of 打印收据, the process's first (cold)" show.cold last 1 -- "${labels[@]}"
row "first show of 打印收据, median" show.median last 1 -- "${labels[@]}"
row "first show of 打印收据, max" show.max last 1 -- "${labels[@]}"
row "refresh 全部单据, median" refresh.median last 1 -- "${labels[@]}"
row "refresh 全部单据, max" refresh.max last 1 -- "${labels[@]}"
row "start-up to the list shown, cold" startup.cold last 1 -- "${labels[@]}"
row "start-up to the list shown, warm median" startup.warm median 1 -- "${labels[@]}"
row "start-up to the list shown, warm max" startup.warm max 1 -- "${labels[@]}"
row "peak memory (VmHWM), MB" peak.warm max 1 -- "${labels[@]}"
row "resident memory with the list shown (VmRSS), MB" rss.warm max 1 -- "${labels[@]}"
row "first 添加收据 after show, median" add.first.median last 1 -- "${labels[@]}"
row "first 添加收据 after show, max" add.first.max last 1 -- "${labels[@]}"
row "添加收据, every one, median" add.median last 1 -- "${labels[@]}"
row "添加收据, every one, max" add.max last 1 -- "${labels[@]}"
row "keystroke in a name cell, median" key.median last 1 -- "${labels[@]}"
row "keystroke in a name cell, max" key.max last 1 -- "${labels[@]}"
row "first keys (型, 型号), max" key.first.max last 1 -- "${labels[@]}"
row "sort by 总金额, median" sort.median last 1 -- "${labels[@]}"
row "receipt list 全部单据: count + first page (core)" list.all.median last 1 -- "${labels[@]}"
row "— sqlite3, same SQL" list.all.db last 1 -- "${labels[@]}"
row "AddReceipt 40 lines (core)" addreceipt.median last 2 -- "${labels[@]}"
row "— C API, prepared, one commit" addreceipt.db last 2 -- "${labels[@]}"
row "receipt statistics, no condition" stats.receipts.median last 1 -- "${labels[@]}"
row "— sqlite3, today's statement" stats.receipts.db last 1 -- "${labels[@]}"
row "sales statistics, no condition" stats.sales.median last 1 -- "${labels[@]}"
row "— sqlite3, today's statement" stats.sales.db last 1 -- "${labels[@]}"
row "sales statistics, cold process" stats.sales.cold last 1 -- "${labels[@]}"
row "— sqlite3, cold process" stats.sales.dbcold last 1 -- "${labels[@]}"
echo
header "shop prices" "${shop_labels[@]}"
row "sales statistics, no condition" stats.sales.median last 1 -- "${shop_labels[@]}"
row "— sqlite3, today's statement" stats.sales.db last 1 -- "${shop_labels[@]}"
row "— ratio" stats.sales.ratio last 2 -- "${shop_labels[@]}"
row "sales statistics, one year" stats.sales-year.median last 1 -- "${shop_labels[@]}"
row "— ratio" stats.sales-year.ratio last 2 -- "${shop_labels[@]}"
row "receipt statistics, no condition, ratio" stats.receipts.ratio last 2 -- "${shop_labels[@]}"

# The goals, each with today's figure beside it.
small=${labels[0]} big=${labels[${#labels[@]}-1]}
mid=$big; for l in "${labels[@]}"; do [ "$l" = 300k ] && mid=300k; done
same() { # same <title> <key> <how>: the big book's figure over the small one's
  local a b; a=$(fig "$small" "$2" "$3"); b=$(fig "$big" "$2" "$3")
  if [ "$small" = "$big" ]; then
    echo "| $1: the same on the smallest and the biggest book | (one book only) | |"
  elif [ -n "$a" ] && [ -n "$b" ]; then
    awk -v t="$1" -v a="$a" -v b="$b" -v s="$small" -v g="$big" \
      'BEGIN { printf "| %s: %s / %s ≤ 1.20 | %.1f → %.1f = %.2f | %s |\n", t, g, s, a, b, b / a, (b <= 1.2 * a ? "met" : "not met") }'
  fi
}
atmost() { # atmost <title> <value> <limit> <decimals>
  [ -n "$2" ] && awk -v t="$1" -v v="$2" -v lim="$3" -v d="$4" \
    'BEGIN { printf "| %s ≤ %s | %." d "f | %s |\n", t, lim, v, (v <= lim ? "met" : "not met") }'
  return 0
}
worst() { # worst <key> <how> <labels…>: the highest figure over the books
  local key=$1 how=$2 v m=""; shift 2
  for l in "$@"; do v=$(fig "$l" "$key" "$how"); [ -n "$v" ] && m=$(awk -v a="$m" -v b="$v" 'BEGIN { print (a == "" || b > a) ? b : a }'); done
  echo "$m"
}
echo
echo "######## goals ($small and $big books; the comparisons are from the same run)"
echo "| goal | today | |"
echo "|---|---|---|"
same "first show of 打印收据, median" show.median last
same "refresh 全部单据, median" refresh.median last
same "start-up to the list shown, warm median" startup.warm median
same "peak memory" peak.warm max
same "resident memory with the list shown" rss.warm max
atmost "first paint of the list (refresh 全部单据, slowest) on $big, ms" "$(fig "$big" refresh.max)" 50 1
atmost "keystroke in a name cell, slowest on any book, ms" "$(worst key.max last "${labels[@]}")" 16 1
atmost "添加收据, slowest of the series (first after show included) on $mid, ms" "$(fig "$mid" add.max)" 15 1
atmost "sales statistics / sqlite3, no condition, worst book" "$(worst stats.sales.ratio last "${labels[@]}" "${shop_labels[@]}")" 0.45 2
atmost "receipt statistics / sqlite3, no condition, worst book" "$(worst stats.receipts.ratio last "${labels[@]}" "${shop_labels[@]}")" 1.0 2
atmost "AddReceipt 40 lines / C API, worst book" "$(worst addreceipt.ratio last "${labels[@]}")" 1.3 2
echo
echo "== the run took $(( ($(date +%s) - began) / 60 )) min $(( ($(date +%s) - began) % 60 )) s"
