#!/usr/bin/env bash
# Runs the window tests once under Valgrind memcheck on the normal build (build/), offscreen.
# Not part of CI: it takes a long time. Usage:
#   scripts/valgrind-gui-tests.sh                  every window test
#   scripts/valgrind-gui-tests.sh tst_login ...    only these
# Environment: VALGRIND_TIMEOUT (seconds per test, default 2400), BUILD_DIR (default build).
# A test that Valgrind finds an error in ends with exit code 99 and is listed as such; the
# reports are in <build>/valgrind/<test>.log. A test that fails without an error of Valgrind's
# is listed apart (a wait in the test may run out at Valgrind's pace).
set -uo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
limit="${VALGRIND_TIMEOUT:-2400}"
suppressions="$PWD/tests/sanitizers/valgrind.supp"

# The tests that open windows. tst_statoffice is left out: LibreOffice, which it starts for
# minutes, is not ours, and its window is the statistics window tst_frmstat covers.
tests=(tst_login tst_mainwindow tst_frmprint tst_frmproduct tst_frmuser tst_frmreceiptno
       tst_namelists tst_frmstat tst_printpreview tst_printsetting tst_databasecommands
       tst_auditwindows)
[ $# -gt 0 ] && tests=("$@")

command -v valgrind >/dev/null || { echo "valgrind 没有安装: apt-get install valgrind" >&2; exit 2; }
for t in "${tests[@]}"; do
  [ -x "$build/tests/$t" ] || { echo "找不到 $build/tests/$t: 先运行 ./test.sh 或 cmake --build $build" >&2; exit 2; }
done

mkdir -p "$build/valgrind"
export QT_QPA_PLATFORM=offscreen
# Regular expressions run in PCRE2's interpreter: the machine code its JIT writes reads a text in
# whole blocks, which Memcheck, seeing no library to name, reports as uses of unset memory.
export QT_ENABLE_REGEXP_JIT=0
# Qt Test ends a test function after five minutes; at Valgrind's pace some need longer.
export QTEST_FUNCTION_TIMEOUT=$((limit * 1000))
memory=() failed=()
for t in "${tests[@]}"; do
  log="$build/valgrind/$t.log"
  start=$(date +%s)
  timeout --kill-after=30 "$limit" nice -n 10 valgrind --tool=memcheck --error-exitcode=99 \
    --leak-check=no --track-origins=yes --num-callers=30 --suppressions="$suppressions" \
    --log-file="$log" "$build/tests/$t" >"$build/valgrind/$t.out" 2>&1
  rc=$?
  echo "$t: exit $rc, $(( $(date +%s) - start )) s"
  if [ $rc -eq 99 ]; then memory+=("$t"); elif [ $rc -ne 0 ]; then failed+=("$t"); fi
done

echo
[ ${#memory[@]} -gt 0 ] && echo "Valgrind errors in: ${memory[*]} (see $build/valgrind/<test>.log)"
[ ${#failed[@]} -gt 0 ] && echo "Failed or timed out without a Valgrind error: ${failed[*]} (see $build/valgrind/<test>.out)"
[ ${#memory[@]} -eq 0 ] && [ ${#failed[@]} -eq 0 ] && echo "No Valgrind errors."
[ ${#memory[@]} -eq 0 ] && [ ${#failed[@]} -eq 0 ]
