#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (1600x1200, 24 bits) with a window manager
# (openbox), as on a desktop: the tests that check windows on the X screen itself.
#   scripts/under-x.sh build/tests/app_random_forms_test --gtest_filter=...
set -euo pipefail
if [ -z "${UNDER_X_INSIDE:-}" ]; then
  export UNDER_X_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager has taken the screen once it names itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
kill "$wm" 2>/dev/null || true
wait "$wm" 2>/dev/null || true
exit "$status"
