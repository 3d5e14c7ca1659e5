#!/usr/bin/env bash
# A real CUPS queue for the print tests: a PDF printer (cups-pdf) that is the default printer of
# everything the test run starts.
#
# print_queue_start starts the CUPS scheduler when it is not running, adds a queue of its own
# (one per run, so that runs side by side do not disturb each other), points the queue's PDFs at a
# fresh folder, and exports
#   LPDEST          the queue, which makes it the default printer of the run's processes
#                   (the system-wide default is left alone);
#   LEDGER_PDF_OUT  the folder where the PDFs printed on it arrive.
# print_queue_stop removes the queue, its settings file and its folder, and stops the scheduler
# when this run started it and no other run still uses it. Both may be called again; a run that
# was killed leaves at most a queue named LedgerPDF-<pid>, removed by the next run.
# Sourced by ./test, which runs as root in CI; elsewhere the admin steps go through sudo.

PRINT_QUEUE_PREFIX=LedgerPDF
_pq_state=/tmp/ledger-print-queue   # shared by all runs: lock, users, scheduler started by a run
_pq_queue=""
_pq_out=""
_pq_sudo=""

_pq_wait() {  # waits up to 15 s for a command to succeed
  local _
  for _ in $(seq 1 150); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

_pq_scheduler_up() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }
_pq_accepting() { lpstat -a "$1" 2>/dev/null | grep -q 'accepting requests'; }

_pq_lpadmin() {  # lpadmin without its warning that printer drivers are deprecated
  local err
  if ! err=$($_pq_sudo lpadmin "$@" 2>&1); then
    echo "$err" >&2
    return 1
  fi
}

# Removes the queues of runs that are gone.
_pq_remove_stale() {
  local q pid
  for q in $(lpstat -v 2>/dev/null | sed -n "s/^device for \(${PRINT_QUEUE_PREFIX}-[0-9]*\):.*/\1/p"); do
    pid=${q#"${PRINT_QUEUE_PREFIX}"-}
    if [ ! -e "/proc/$pid" ]; then
      local out
      out=$(sed -n 's/^Out //p' "/etc/cups/cups-pdf-$q.conf" 2>/dev/null) || true
      case "$out" in /tmp/ledger-pdf-out.*) rm -rf "$out" ;; esac
      $_pq_sudo lpadmin -x "$q" 2>/dev/null || true
      $_pq_sudo rm -f "/etc/cups/cups-pdf-$q.conf"
    fi
  done
}

print_queue_start() {
  [ "$(id -u)" -eq 0 ] || _pq_sudo=sudo
  mkdir -p "$_pq_state/users"
  chmod 1777 "$_pq_state" "$_pq_state/users" 2>/dev/null || true
  exec {_pq_lock}>"$_pq_state/lock"
  flock "$_pq_lock"
  touch "$_pq_state/users/$$"

  if ! _pq_scheduler_up; then
    if command -v systemctl >/dev/null 2>&1 && systemctl is-system-running >/dev/null 2>&1; then
      $_pq_sudo systemctl start cups >/dev/null 2>&1 && echo systemd >"$_pq_state/cupsd.pid"
    fi
    if ! _pq_scheduler_up; then
      $_pq_sudo mkdir -p /run/cups
      # In the foreground of a session of its own, so that its process id is the one to stop.
      $_pq_sudo setsid /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
      echo $! >"$_pq_state/cupsd.pid"
    fi
    if ! _pq_wait _pq_scheduler_up; then
      echo "print queue: the CUPS scheduler did not start" >&2
      flock -u "$_pq_lock"
      return 1
    fi
  fi
  _pq_remove_stale

  _pq_out=$(mktemp -d /tmp/ledger-pdf-out.XXXXXX)
  chmod 1777 "$_pq_out"  # the job's owner writes the file
  export LEDGER_PDF_OUT="$_pq_out"
  _pq_queue="${PRINT_QUEUE_PREFIX}-$$"
  # cups-pdf reads the settings of the queue cups-pdf:/NAME from cups-pdf-NAME.conf.
  printf 'Out %s\nAnonDirName %s\nLogType 1\n' "$LEDGER_PDF_OUT" "$LEDGER_PDF_OUT" |
    $_pq_sudo tee "/etc/cups/cups-pdf-$_pq_queue.conf" >/dev/null
  local ppd
  ppd=$(lpinfo -m 2>/dev/null | awk '$1 ~ /CUPS-PDF_opt/ {print $1}' | head -n 1) || true
  [ -n "$ppd" ] || ppd=$(lpinfo -m 2>/dev/null | awk '$1 ~ /CUPS-PDF/ {print $1}' | head -n 1) || true
  # pdftocairo turns the program's PDF into PostScript with its fonts and their text intact.
  if ! _pq_lpadmin -p "$_pq_queue" -E -v "cups-pdf:/$_pq_queue" ${ppd:+-m "$ppd"} \
      -o pdftops-renderer-default=pdftocairo; then
    echo "print queue: could not add the queue $_pq_queue" >&2
    flock -u "$_pq_lock"
    return 1
  fi
  $_pq_sudo cupsenable "$_pq_queue" 2>/dev/null || true
  $_pq_sudo cupsaccept "$_pq_queue" 2>/dev/null || true
  flock -u "$_pq_lock"
  if ! _pq_wait _pq_accepting "$_pq_queue"; then
    echo "print queue: $_pq_queue does not accept jobs" >&2
    return 1
  fi
  export LPDEST="$_pq_queue"
  echo "print queue: $_pq_queue, PDFs in $LEDGER_PDF_OUT"
}

print_queue_stop() {
  [ -d "$_pq_state/users" ] || return 0
  exec {_pq_lock}>"$_pq_state/lock"
  flock "$_pq_lock"
  if [ -n "$_pq_queue" ]; then
    $_pq_sudo lpadmin -x "$_pq_queue" 2>/dev/null || true
    $_pq_sudo rm -f "/etc/cups/cups-pdf-$_pq_queue.conf"
    _pq_queue=""
  fi
  if [ -n "$_pq_out" ]; then
    rm -rf "$_pq_out"
    _pq_out=""
  fi
  rm -f "$_pq_state/users/$$"
  # The scheduler that a run started is stopped by the last run that leaves.
  local user others=0
  for user in "$_pq_state"/users/*; do
    [ -e "$user" ] || continue
    if [ -e "/proc/${user##*/}" ]; then others=1; else rm -f "$user"; fi
  done
  if [ "$others" = 0 ] && [ -f "$_pq_state/cupsd.pid" ]; then
    local pid
    pid=$(cat "$_pq_state/cupsd.pid")
    if [ "$pid" = systemd ]; then
      $_pq_sudo systemctl stop cups >/dev/null 2>&1 || true
    elif [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ] ||
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = sudo ]; then
      $_pq_sudo kill "$pid" 2>/dev/null || true
      _pq_wait test ! -e "/proc/$pid" || true
    fi
    rm -f "$_pq_state/cupsd.pid"
  fi
  flock -u "$_pq_lock"
}
