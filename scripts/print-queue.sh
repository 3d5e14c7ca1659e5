#!/usr/bin/env bash
# Real CUPS queues for the print tests: a PDF printer (cups-pdf) that is the default printer of
# everything the test run starts, and three printers of other papers that tests print on by name.
#
# print_queue_start starts the CUPS scheduler when it is not running, adds the queues of its own
# (one set per run, so that runs side by side do not disturb each other), points the queues'
# files at a fresh folder, and exports
#   LPDEST              the PDF queue (A4, all of the sheet printable), which makes it the default
#                       printer of the run's processes (the system-wide default is left alone);
#   LEDGER_PDF_OUT      the folder where the PDFs printed on it arrive;
#   LEDGER_LETTER_QUEUE a generic PostScript printer left at its default paper, Letter (printable
#                       12 points in from every edge); the PostScript it would receive arrives
#                       in $LEDGER_PDF_OUT/<queue name>/ as "<job title>-job_<id>.ps";
#   LEDGER_FORM_QUEUE   a printer of continuous forms 241 x 140 mm (scripts/form-241x140.ppd,
#                       printable 5 mm from the left, 4 mm from the top), which takes PDF; what it
#                       would receive arrives in $LEDGER_PDF_OUT/<queue name>/ as "...-job_<id>.pdf";
#   LEDGER_FORM93_QUEUE the same for forms 241 x 93 mm (scripts/form-241x93.ppd).
#   LEDGER_STOPPED_QUEUE, LEDGER_REJECTING_QUEUE  printers like the Letter one, the first stopped
#                       (cupsdisable), the second rejecting jobs (cupsreject), each with a reason.
#   LEDGER_HELD_QUEUE   a printer like the Letter one that holds every job it takes until it is
#                       released (lpadmin -o job-hold-until-default=indefinite);
#   LEDGER_CUSTOM_QUEUE a printer that takes paper of any size (scripts/custom-size.ppd: Letter by
#                       default, a size of one's own printable 5 mm left, 4 mm top, 6 mm right,
#                       3 mm bottom), which takes PDF;
#   LEDGER_LANDSCAPE_QUEUE  a printer like the Letter one whose default orientation is landscape
#                       (orientation-requested-default=4);
#   LEDGER_FAILING_QUEUE    a printer like the Letter one whose every job fails: its backend
#                       (scripts/print-fail-backend, /usr/lib/cups/backend/ledger-fail) says why and
#                       ends with an error, and the queue stops with the job waiting in it;
#   LEDGER_CANCELING_QUEUE  a printer like the Letter one that cancels every job it takes: its
#                       backend (scripts/print-cancel-backend, /usr/lib/cups/backend/ledger-cancel)
#                       says why and ends with CUPS's "cancel job" (exit 5), the scheduler cancels
#                       the job ("Job canceled at printer") and the queue goes on;
#   LEDGER_LATE_CANCELING_QUEUE  the same, cancelling each job 8 s after it took it (its backend
#                       scripts/print-late-cancel-backend, /usr/lib/cups/backend/ledger-late-cancel);
#   LEDGER_CUSTOM241_QUEUE, LEDGER_CUSTOM95_QUEUE  printers like the one of any size whose own
#                       default paper is a size of one's own, as the system's printer settings set
#                       it (lpadmin -o PageSize=Custom.241x140mm, and Custom.9.5x5.5in): their
#                       description's *DefaultPageSize names it; nothing else says that paper.
#   LEDGER_EPSON24_QUEUE    a 24-pin dot-matrix printer on CUPS's own sample driver (Epson 24-Pin
#                       Series, 18 points unprintable at every edge) whose default paper is a
#                       241 x 140 mm form of its own; what its driver sends the printer (ESC/P)
#                       arrives in $LEDGER_PDF_OUT/<queue name>/ as "...-job_<id>.ps". Left unset
#                       where the print system has no such driver.
# All but the PDF queue write their files through a backend of the tests' own
# (scripts/print-file-backend, installed as /usr/lib/cups/backend/ledger-file while a run uses it).
# print_queue_stop removes the queues, the settings file and the folder, and stops the scheduler
# (and removes the backend) when this run started it and no other run still uses it. Both may be
# called again; a run that was killed leaves at most queues named Ledger*-<pid>, removed by the
# next run. Sourced by ./test, which runs as root in CI; elsewhere the admin steps go through sudo.

_pq_kinds="PDF Letter Form Form93 Stopped Rejecting Held Custom Landscape Failing Canceling"   # the run's queues are named Ledger<kind>-<the run's process id>
_pq_kinds+=" Custom241 Custom95 LateCanceling Epson24"
_pq_backend=/usr/lib/cups/backend/ledger-file
_pq_fail_backend=/usr/lib/cups/backend/ledger-fail
_pq_cancel_backend=/usr/lib/cups/backend/ledger-cancel
_pq_late_cancel_backend=/usr/lib/cups/backend/ledger-late-cancel
_pq_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_pq_queues=()   # the run's queues added so far, the PDF queue first
_pq_state=/tmp/ledger-print-queue   # shared by all runs: lock, users, scheduler started by a run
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
  for q in $(lpstat -v 2>/dev/null |
      sed -n -E "s/^device for (Ledger(${_pq_kinds// /|})-[0-9]+):.*/\1/p"); do
    pid=${q##*-}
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
  local pdf="LedgerPDF-$$" letter="LedgerLetter-$$" form="LedgerForm-$$" q
  # cups-pdf reads the settings of the queue cups-pdf:/NAME from cups-pdf-NAME.conf.
  printf 'Out %s\nAnonDirName %s\nLogType 1\n' "$LEDGER_PDF_OUT" "$LEDGER_PDF_OUT" |
    $_pq_sudo tee "/etc/cups/cups-pdf-$pdf.conf" >/dev/null
  local ppd
  ppd=$(lpinfo -m 2>/dev/null | awk '$1 ~ /CUPS-PDF_opt/ {print $1}' | head -n 1) || true
  [ -n "$ppd" ] || ppd=$(lpinfo -m 2>/dev/null | awk '$1 ~ /CUPS-PDF/ {print $1}' | head -n 1) || true
  # pdftocairo turns the program's PDF into PostScript with its fonts and their text intact.
  if ! _pq_lpadmin -p "$pdf" -E -v "cups-pdf:/$pdf" ${ppd:+-m "$ppd"} \
      -o pdftops-renderer-default=pdftocairo; then
    echo "print queue: could not add the queue $pdf" >&2
    flock -u "$_pq_lock"
    return 1
  fi
  _pq_queues=("$pdf")

  # The printers of other papers, whose files the tests' backend writes.
  local script installed
  for script in print-file-backend:"$_pq_backend" print-fail-backend:"$_pq_fail_backend" \
      print-cancel-backend:"$_pq_cancel_backend" print-late-cancel-backend:"$_pq_late_cancel_backend"; do
    installed=${script#*:}
    script=$_pq_scripts/${script%%:*}
    if ! cmp -s "$script" "$installed"; then
      $_pq_sudo install -m 0755 "$script" "$installed.new" && $_pq_sudo mv "$installed.new" "$installed"
    fi
  done
  mkdir -p "$_pq_out/$letter" "$_pq_out/$form"
  chmod 1777 "$_pq_out/$letter" "$_pq_out/$form"  # the backend runs as the scheduler's user
  # The generic PostScript driver's own default paper is Letter; asked for, whatever the locale.
  if ! _pq_lpadmin -p "$letter" -E -v "ledger-file:$_pq_out/$letter" \
      -m drv:///sample.drv/generic.ppd -o PageSize=Letter -o pdftops-renderer-default=pdftocairo ||
     ! _pq_lpadmin -p "$form" -E -v "ledger-file:$_pq_out/$form" \
      -P "$_pq_scripts/form-241x140.ppd"; then
    echo "print queue: could not add the queues $letter and $form" >&2
    flock -u "$_pq_lock"
    return 1
  fi
  _pq_queues+=("$letter" "$form")
  local form93="LedgerForm93-$$"
  mkdir -p "$_pq_out/$form93" && chmod 1777 "$_pq_out/$form93"
  if ! _pq_lpadmin -p "$form93" -E -v "ledger-file:$_pq_out/$form93" -P "$_pq_scripts/form-241x93.ppd"; then
    echo "print queue: could not add the queue $form93" >&2
    flock -u "$_pq_lock"
    return 1
  fi
  _pq_queues+=("$form93")
  # A stopped printer, one that rejects jobs and one that holds them, on the Letter printer's
  # driver (stopped and rejecting, each with its reason, once every queue accepts jobs).
  local stopped="LedgerStopped-$$" rejecting="LedgerRejecting-$$" held="LedgerHeld-$$"
  for q in "$stopped" "$rejecting" "$held"; do
    mkdir -p "$_pq_out/$q" && chmod 1777 "$_pq_out/$q"
    if ! _pq_lpadmin -p "$q" -E -v "ledger-file:$_pq_out/$q" -m drv:///sample.drv/generic.ppd \
        -o PageSize=Letter -o pdftops-renderer-default=pdftocairo; then
      echo "print queue: could not add the queue $q" >&2
      flock -u "$_pq_lock"
      return 1
    fi
    _pq_queues+=("$q")
  done
  if ! _pq_lpadmin -p "$held" -o job-hold-until-default=indefinite; then
    echo "print queue: could not make $held hold its jobs" >&2
    flock -u "$_pq_lock"
    return 1
  fi
  # A printer of paper of any size, one whose default orientation is landscape, one that fails,
  # one that cancels.
  local custom="LedgerCustom-$$" landscape="LedgerLandscape-$$" failing="LedgerFailing-$$"
  local canceling="LedgerCanceling-$$" lateCanceling="LedgerLateCanceling-$$"
  for q in "$custom" "$landscape"; do
    mkdir -p "$_pq_out/$q" && chmod 1777 "$_pq_out/$q"
  done
  if ! _pq_lpadmin -p "$custom" -E -v "ledger-file:$_pq_out/$custom" -P "$_pq_scripts/custom-size.ppd" ||
     ! _pq_lpadmin -p "$landscape" -E -v "ledger-file:$_pq_out/$landscape" -m drv:///sample.drv/generic.ppd \
      -o PageSize=Letter -o pdftops-renderer-default=pdftocairo -o orientation-requested-default=4 ||
     ! _pq_lpadmin -p "$failing" -E -v "ledger-fail:/" -m drv:///sample.drv/generic.ppd \
      -o PageSize=Letter -o printer-error-policy=stop-printer ||
     ! _pq_lpadmin -p "$canceling" -E -v "ledger-cancel:/" -m drv:///sample.drv/generic.ppd \
      -o PageSize=Letter ||
     ! _pq_lpadmin -p "$lateCanceling" -E -v "ledger-late-cancel:/8" -m drv:///sample.drv/generic.ppd \
      -o PageSize=Letter; then
    echo "print queue: could not add the queues $custom, $landscape, $failing, $canceling and $lateCanceling" >&2
    flock -u "$_pq_lock"
    return 1
  fi
  _pq_queues+=("$custom" "$landscape" "$failing" "$canceling" "$lateCanceling")
  # Printers of any size whose own default paper is a size of one's own, in millimetres and in inches.
  local custom241="LedgerCustom241-$$" custom95="LedgerCustom95-$$"
  for q in "$custom241:Custom.241x140mm" "$custom95:Custom.9.5x5.5in"; do
    mkdir -p "$_pq_out/${q%%:*}" && chmod 1777 "$_pq_out/${q%%:*}"
    if ! _pq_lpadmin -p "${q%%:*}" -E -v "ledger-file:$_pq_out/${q%%:*}" -P "$_pq_scripts/custom-size.ppd" \
        -o "PageSize=${q#*:}"; then
      echo "print queue: could not add the queue ${q%%:*}" >&2
      flock -u "$_pq_lock"
      return 1
    fi
    _pq_queues+=("${q%%:*}")
  done
  # A dot-matrix printer on forms, where the print system has the sample driver.
  local epson24="LedgerEpson24-$$" epson24_model=""
  if lpinfo -m 2>/dev/null | grep -q '^drv:///sample.drv/epson24.ppd '; then
    epson24_model=drv:///sample.drv/epson24.ppd
    mkdir -p "$_pq_out/$epson24" && chmod 1777 "$_pq_out/$epson24"
    if ! _pq_lpadmin -p "$epson24" -E -v "ledger-file:$_pq_out/$epson24" -m "$epson24_model" \
        -o PageSize=Custom.241x140mm; then
      echo "print queue: could not add the queue $epson24" >&2
      flock -u "$_pq_lock"
      return 1
    fi
    _pq_queues+=("$epson24")
  fi
  for q in "${_pq_queues[@]}"; do
    $_pq_sudo cupsenable "$q" 2>/dev/null || true
    $_pq_sudo cupsaccept "$q" 2>/dev/null || true
  done
  flock -u "$_pq_lock"
  for q in "${_pq_queues[@]}"; do
    if ! _pq_wait _pq_accepting "$q"; then
      echo "print queue: $q does not accept jobs" >&2
      return 1
    fi
  done
  if ! $_pq_sudo cupsdisable -r "卡纸，等待处理" "$stopped" || ! $_pq_sudo cupsreject -r "停用，等待维修" "$rejecting"; then
    echo "print queue: could not stop $stopped or make $rejecting reject jobs" >&2
    return 1
  fi
  export LEDGER_STOPPED_QUEUE="$stopped" LEDGER_REJECTING_QUEUE="$rejecting" LEDGER_HELD_QUEUE="$held"
  export LPDEST="$pdf"
  export LEDGER_LETTER_QUEUE="$letter" LEDGER_FORM_QUEUE="$form" LEDGER_FORM93_QUEUE="$form93"
  export LEDGER_CUSTOM_QUEUE="$custom" LEDGER_LANDSCAPE_QUEUE="$landscape" LEDGER_FAILING_QUEUE="$failing"
  export LEDGER_CANCELING_QUEUE="$canceling" LEDGER_LATE_CANCELING_QUEUE="$lateCanceling"
  export LEDGER_CUSTOM241_QUEUE="$custom241" LEDGER_CUSTOM95_QUEUE="$custom95"
  if [ -n "$epson24_model" ]; then
    export LEDGER_EPSON24_QUEUE="$epson24"
    echo "print queues: $epson24 (24-pin dot-matrix, 241 x 140 mm forms of its own by default)"
  else
    unset LEDGER_EPSON24_QUEUE
  fi
  echo "print queues: $pdf (A4), $letter (Letter), $form (241 x 140 mm), $form93 (241 x 93 mm); files in $LEDGER_PDF_OUT"
  echo "print queues: $stopped (stopped), $rejecting (rejecting jobs), $held (holds every job)"
  echo "print queues: $custom (any size), $landscape (landscape by default), $failing (fails every job)"
  echo "print queues: $custom241 (241 x 140 mm of its own by default), $custom95 (9.5 x 5.5 in of its own by default)"
  echo "print queues: $canceling (cancels every job), $lateCanceling (cancels every job after 8 s)"
}

print_queue_stop() {
  [ -d "$_pq_state/users" ] || return 0
  exec {_pq_lock}>"$_pq_state/lock"
  flock "$_pq_lock"
  local q
  for q in "${_pq_queues[@]}"; do
    $_pq_sudo lpadmin -x "$q" 2>/dev/null || true
    $_pq_sudo rm -f "/etc/cups/cups-pdf-$q.conf"
  done
  _pq_queues=()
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
  if [ "$others" = 0 ]; then
    if [ -f "$_pq_state/cupsd.pid" ]; then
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
    $_pq_sudo rm -f "$_pq_backend" "$_pq_fail_backend" "$_pq_cancel_backend" "$_pq_late_cancel_backend"
  fi
  flock -u "$_pq_lock"
}
