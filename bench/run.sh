#!/usr/bin/env bash
# Runs every benchmark on a big receipt book, beside the sqlite3 program where a statement can be
# compared, and prints the figures. No figure is checked: this reports, it does not judge.
#   bench/run.sh            the ten-year book: 100,000 receipts, 3-18 lines each (~1,050,000), 50,000 products
#   bench/run.sh --small    a book of 2,000 receipts, for a quick run (CI runs this so it never rots)
#   bench/run.sh --no-build use what is built already
# The book is made once and kept in the build folder (build/bench-book or build/bench-book-small).
# LANSHI_BUILD_DIR names another build folder to run from (CTest gives its own, so that the
# sanitized build in build-asan/ runs its own programs).
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${LANSHI_BUILD_DIR:-build}"
receipts=100000 products=50000 lines=3-18 book="$dir/bench-book" build=1 small=
for arg in "$@"; do
  case "$arg" in
    --small) receipts=2000 products=2000 lines=3-18 book="$dir/bench-book-small" small=--small ;;
    --no-build) build=0 ;;
    *) echo "usage: bench/run.sh [--small] [--no-build]" >&2; exit 2 ;;
  esac
done

if [ "$build" = 1 ]; then
  ./scripts/install-deps.sh
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" --target lanshi-bench-make-book lanshi-bench-receipts lanshi-bench-stats \
        lanshi-bench-report lanshi-bench-startup lanshi-bench-restore lanshi-bench-designer
fi
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$book/Data/Data.db" ]; then
  echo "== making the book ($receipts receipts, $lines lines each, $products products) in $book"
  "$dir"/bench/lanshi-bench-make-book "$book" "$receipts" "$products" "$lines"
fi
# Direct login on, so that the start-up is measured to the main window without a login.
sqlite3 "$book/Data/Data.db" "update tb_Setting set Content = '-1' where Item = 'DirectLogin'"

echo "== machine: $(nproc) cores, $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "== receipt list, product search, sort, adding (program beside sqlite3 where the SQL is the same)"
"$dir"/bench/lanshi-bench-receipts "$book"
echo "== statistics (program beside sqlite3)"
"$dir"/bench/lanshi-bench-stats "$book"
echo "== printing to PDF"
"$dir"/bench/lanshi-bench-report
echo "== the template designer"
"$dir"/bench/lanshi-bench-designer $small
echo "== checking a file to be restored (from the disk: dropped from the page cache first)"
"$dir"/bench/lanshi-bench-restore "$book"
echo "== start-up"
LANSHI_BENCH_T0=$(date +%s%N) "$dir"/bench/lanshi-bench-startup "$book"
