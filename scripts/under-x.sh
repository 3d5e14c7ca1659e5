#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (1600x1200, 24 bits) with a window manager
# (openbox) and a session bus, as on a desktop: the tests that run on the X screen itself.
#   scripts/under-x.sh build/tests/app_random_forms_test --gtest_filter=...
# The server chooses a free display itself (-displayfd), so that many runs may start at once.
# The exit status is the command's; with LEDGER_X_QUIET_SECONDS=<seconds>, a run silent that long
# is ended (status 124), see below.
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
# With LEDGER_X_QUIET_SECONDS set (the CTest entries set it), a run that has printed nothing for
# that many seconds has stopped making progress: it is ended here, every process of it, and said
# so, however long it has run until then (124, as a command's own time runs out). The run is a
# process group of its own (the built program, the FUSE drivers a test starts: none leaves it), its
# output passed on as it comes (its standard output to ours, its errors to ours) through relays
# that leave each piece also in a file, which the watch below empties each time it finds something
# there.
if [ -z "${LEDGER_X_QUIET_SECONDS:-}" ]; then
  status=0
  QT_QPA_PLATFORM=xcb dbus-run-session -- "$@" || status=$?
  exit "$status"
fi
quiet=$LEDGER_X_QUIET_SECONDS
printed="$work/printed"
: >"$printed"
mkfifo "$work/out" "$work/err"
tee -a "$printed" <"$work/out" &
out_relay=$!
tee -a "$printed" <"$work/err" >&2 &
err_relay=$!
set -m
QT_QPA_PLATFORM=xcb dbus-run-session -- "$@" >"$work/out" 2>"$work/err" &
run=$!
set +m
# Every process of the run, the group's, first asked to end, and ended 10 s later.
end_run() {
  kill -TERM -- "-$run" 2>/dev/null || return 0
  local waited=0
  while kill -0 -- "-$run" 2>/dev/null && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -KILL -- "-$run" 2>/dev/null || true
}
trap 'end_run; exit 130' INT
trap 'end_run; exit 143' TERM HUP
last=$SECONDS
silent=false
while kill -0 "$run" 2>/dev/null; do
  if [ -s "$printed" ]; then
    : >"$printed"
    last=$SECONDS
  elif [ $((SECONDS - last)) -ge "$quiet" ]; then
    silent=true
    break
  fi
  sleep 1
done
status=0
if $silent; then
  end_run
  wait "$run" 2>/dev/null || true
  status=124
else
  wait "$run" || status=$?
  # What the run left behind in its group goes with it.
  end_run
fi
# The relays end once the run's last writer has; one a process outside the run still holds open
# is not waited for.
for _ in $(seq 50); do
  kill -0 "$out_relay" 2>/dev/null || kill -0 "$err_relay" 2>/dev/null || break
  sleep 0.1
done
kill "$out_relay" "$err_relay" 2>/dev/null || true
wait "$out_relay" "$err_relay" 2>/dev/null || true
if $silent; then
  echo "under-x.sh: nothing was printed for $quiet s; the run was ended" >&2
fi
exit "$status"
