#!/usr/bin/env bash
# A real CUPS queue for the print tests: a PDF printer made the default.
# print_queue_start exports LEDGER_PDF_OUT, the folder where printed PDFs arrive.
# print_queue_stop stops only what print_queue_start started.

PRINT_QUEUE_NAME=LedgerPDF
_started_cupsd=0
_prev_default=""

print_queue_start() {
  if ! pgrep -x cupsd >/dev/null 2>&1; then
    if command -v systemctl >/dev/null 2>&1 && systemctl is-system-running >/dev/null 2>&1; then
      systemctl start cups || true
    fi
    if ! pgrep -x cupsd >/dev/null 2>&1; then
      /usr/sbin/cupsd
      _started_cupsd=1
    fi
    for _ in $(seq 1 50); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
  fi
  _prev_default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
  local ppd
  ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt|CUPS-PDF_noopt|cups-pdf/ {print $1; exit}')
  lpadmin -p "$PRINT_QUEUE_NAME" -E -v cups-pdf:/ ${ppd:+-m "$ppd"}
  lpadmin -d "$PRINT_QUEUE_NAME"
  cupsenable "$PRINT_QUEUE_NAME" 2>/dev/null || true
  cupsaccept "$PRINT_QUEUE_NAME" 2>/dev/null || true
  local out
  out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
  out=${out:-/var/spool/cups-pdf/\${USER}}
  export LEDGER_PDF_OUT="${out//\$\{HOME\}/$HOME}"
  LEDGER_PDF_OUT="${LEDGER_PDF_OUT//\$\{USER\}/$(id -un)}"
  export LEDGER_PDF_ANON=/var/spool/cups-pdf/ANONYMOUS
}

print_queue_stop() {
  if [ -n "$_prev_default" ]; then
    lpadmin -d "$_prev_default" 2>/dev/null || true
  fi
  lpadmin -x "$PRINT_QUEUE_NAME" 2>/dev/null || true
  if [ "$_started_cupsd" = 1 ]; then
    pkill -x cupsd 2>/dev/null || true
  fi
}
