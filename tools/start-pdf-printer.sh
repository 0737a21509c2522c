#!/usr/bin/env bash
# Starts CUPS with three cups-pdf queues: "PDF", which prints on the whole sheet,
# "PDF-Margins", whose PPD declares 0.5 inch hardware margins on every side (as most real
# printers have), and "PDF-Roll80", whose page is 80 mm wide and 297 mm long, as a receipt
# printer's roll. Exits non-zero when CUPS or a queue cannot be made.
set -euo pipefail

# "lpstat -r" exits 0 whether or not the scheduler runs; only its words tell.
scheduler_running() {
  lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

if ! scheduler_running; then
  mkdir -p /run/cups
  setsid /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 100); do
    scheduler_running && break
    sleep 0.2
  done
fi
scheduler_running || { echo "CUPS did not start" >&2; exit 1; }

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
margins_ppd=/etc/cups/orvelin-margins.ppd
# Every imageable area shrunk by 36 points (0.5 inch) on each side.
awk '
  /^\*HWMargins:/ { print "*HWMargins: 36 36 36 36"; next }
  /^\*ImageableArea / {
    match($0, /"[^"]*"/)
    split(substr($0, RSTART + 1, RLENGTH - 2), v, " ")
    printf "%s\"36 36 %d %d\"\n", substr($0, 1, RSTART - 1), v[3] - 36, v[4] - 36
    next
  }
  { print }
' "$ppd" >"$margins_ppd"

# The roll: its one page size, 80 x 297 mm (227 x 842 points), printable to its edges as the
# thermal printers' raster drivers declare it; the sheets of the cups-pdf PPD are left out,
# so that the page the program lays out for is the roll's.
roll_ppd=/etc/cups/orvelin-roll80.ppd
awk '
  /^\*NickName:/ { print "*NickName:      \"Orvelin 80 mm roll (cups-pdf)\""; next }
  /^\*DefaultPageSize:/ { print "*DefaultPageSize: Roll80"; next }
  /^\*DefaultPageRegion:/ { print "*DefaultPageRegion: Roll80"; next }
  /^\*DefaultImageableArea:/ { print "*DefaultImageableArea: Roll80"; next }
  /^\*DefaultPaperDimension:/ { print "*DefaultPaperDimension: Roll80"; next }
  /^\*PageSize / {
    if (!ps++) print "*PageSize Roll80/80 mm roll: \"<</PageSize[227 842]/ImagingBBox null>>setpagedevice\""
    next
  }
  /^\*PageRegion / {
    if (!pr++) print "*PageRegion Roll80/80 mm roll: \"<</PageSize[227 842]/ImagingBBox null>>setpagedevice\""
    next
  }
  /^\*ImageableArea / { if (!ia++) print "*ImageableArea Roll80/80 mm roll: \"0 0 227 842\""; next }
  /^\*PaperDimension / { if (!pd++) print "*PaperDimension Roll80/80 mm roll: \"227 842\""; next }
  { print }
' "$ppd" >"$roll_ppd"
grep -q '^\*PaperDimension Roll80' "$roll_ppd" || { echo "the 80 mm PPD was not made" >&2; exit 1; }

add_queue() {
  local name=$1 file=$2
  lpstat -p "$name" >/dev/null 2>&1 || lpadmin -p "$name" -E -v cups-pdf:/ -P "$file"
  cupsenable "$name"
  cupsaccept "$name"
}
add_queue PDF "$ppd"
add_queue PDF-Margins "$margins_ppd"
add_queue PDF-Roll80 "$roll_ppd"
lpstat -p PDF -p PDF-Margins -p PDF-Roll80
