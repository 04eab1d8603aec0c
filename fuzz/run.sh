#!/bin/sh
# Runs one fuzz target of build-fuzz/ (README, "Fuzzing"):  fuzz/run.sh <target> [seconds] [libFuzzer options…]
# targets: template expression settings sheet. The corpus grows in build-fuzz/corpus/<target>
# (the committed seeds of fuzz/corpus/<target> are read, never written); findings land in
# build-fuzz/findings/<target>/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
target=$1
seconds=${2:-600}
[ $# -ge 2 ] && shift 2 || shift $#
build=${LANSHI_FUZZ_BUILD:-$top/build-fuzz}
mkdir -p "$build/corpus/$target" "$build/findings/$target"
extra=""
# The shipped templates are seeds of the template reader too.
[ "$target" = template ] && extra="$top/data/Template"
export QT_QPA_PLATFORM=offscreen
# The settings and sheet targets write a file for every input: into memory where there is some.
[ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
exec nice -n 15 "$build/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$here/dict/$target.dict" \
    -artifact_prefix="$build/findings/$target/" \
    "$@" "$build/corpus/$target" "$here/corpus/$target" $extra
