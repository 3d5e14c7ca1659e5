#!/usr/bin/env bash
# scripts/under-x.sh with a quiet bound of 2 s (LEDGER_X_QUIET_SECONDS): a run that prints
# steadily, on either stream, for longer than that is not ended and keeps its own status and
# output; a run that goes silent is ended, said so, with a failing status, and no process of it
# (the command's child too) is left.
#   tests/scripts/under_x_test.sh scripts/under-x.sh
set -uo pipefail
under_x=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
export LEDGER_X_QUIET_SECONDS=2

# A run printing a line every half second for 5 s on its output, then for 5 s on its errors,
# then ending with status 3: each stream alone keeps it going.
status=0
timeout 60 "$under_x" bash -c \
  'for i in $(seq 10); do echo "out $i"; sleep 0.5; done
   for i in $(seq 10); do echo "err $i" >&2; sleep 0.5; done; exit 3' \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 3 ] || fail "printing: status $status, not the command's 3"
grep -q "under-x.sh" "$work/err" && fail "printing: ended as silent"
[ "$(grep -c '^out ' "$work/out")" = 10 ] && [ "$(grep -c '^err ' "$work/err")" = 10 ] &&
  ! grep -q '^err ' "$work/out" && ! grep -q '^out ' "$work/err" ||
  fail "printing: its lines were not passed on each to its own stream"

# A run that prints once, starts a child, and then waits silently with it.
status=0
start=$SECONDS
timeout 60 "$under_x" bash -c \
  'echo "started"; sleep 300 & echo $! >'"$work/pids"'; echo $$ >>'"$work/pids"'; wait' \
  >"$work/out" 2>"$work/err" || status=$?
took=$((SECONDS - start))
[ "$status" = 124 ] || fail "silent: status $status, not 124"
grep -qx "started" "$work/out" || fail "silent: its output was not passed on"
grep -qx "under-x.sh: nothing was printed for 2 s; the run was ended" "$work/err" ||
  fail "silent: the end was not said: $(cat "$work/err")"
[ "$took" -lt 50 ] || fail "silent: ended only after $took s"
while read -r pid; do
  kill -0 "$pid" 2>/dev/null && { fail "silent: process $pid of the run is left"; kill -9 "$pid"; }
done <"$work/pids"
[ "$(wc -l <"$work/pids")" = 2 ] || fail "silent: the run's processes were not all named"

[ "$failures" = 0 ] && echo "under-x.sh: all cases passed"
exit "$((failures > 0))"
