#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (1600x1200, 24 bits) with a window manager
# (openbox) and a session bus, as on a desktop: the tests that run on the X screen itself.
#   scripts/under-x.sh build/tests/app_random_forms_test --gtest_filter=...
# The server chooses a free display itself (-displayfd), so that many runs may start at once.
set -euo pipefail
work=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
# The server writes its display number once it accepts clients.
for _ in $(seq 400); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "under-x.sh: the virtual X server did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The tests that end the window manager under a running program end this one, and no other.
export LEDGER_X_WM_PID="$wm"
# The window manager has taken the screen once it names itself on the root window.
for _ in $(seq 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
# A session bus of the run's own: with none, the first use of D-Bus (Qt's, from a thread of its
# own) would have libdbus start one by forking that thread, which a sanitizer's build can hang in.
# A run that has not ended in LEDGER_X_RUN_SECONDS (its CTest entry sets it below the entry's own
# time) is ended here, every process of it, and said so: a hang then ends as a failure even where
# the caller's own end of it would leave a process behind.
status=0
if [ -n "${LEDGER_X_RUN_SECONDS:-}" ]; then
  QT_QPA_PLATFORM=xcb timeout -k 10 "$LEDGER_X_RUN_SECONDS" dbus-run-session -- "$@" || status=$?
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "under-x.sh: the run did not end in $LEDGER_X_RUN_SECONDS s and was ended" >&2
  fi
else
  QT_QPA_PLATFORM=xcb dbus-run-session -- "$@" || status=$?
fi
exit "$status"
