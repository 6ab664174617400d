#!/usr/bin/env bash
# The main job on the sample driver: what the dialog learns from each queue, the PPD options it
# binds, typed-text and page-number checks, the rule file, the ticket, secret fields, the sheet
# preview, the dialog rendered to pictures, and then the guided tour of the sample panels on both
# queues with a simulated printer (tools/tour.sh), written to OUT/index.html.
set -euo pipefail
build=$1; shift
top=$(cd "$(dirname "$0")/.." && pwd)
ztpde="$build/bin/ztpde"
root="$top/driver"
out="${ZT_DEMO_OUT:-$build/demo}"
if [ ! -x "$ztpde" ]; then
  echo "demo: $ztpde was not built" >&2
  exit 1
fi
mkdir -p "$out"
step() { printf '\n== %s\n' "$*"; }

step "Model check of every sample queue"
"$ztpde" model-check --root "$root" --all

step "PPD options of the Orbita 74K-3 queue (first lines)"
"$ztpde" ppd options --ppd "$root/etc/cups/ppd/Orbita_74K_3.ppd" --root "$root" --queue Orbita_74K_3 | sed -n 1,40p

step "Typed text: full-width characters count double"
"$ztpde" text check default "Orbita　７１Ｋ"

step "Page numbers as typed, and one the field refuses"
"$ztpde" pages "8-10,5,3-1"
"$ztpde" pages "1-5,3" || true

step "The sample rule file as the panel loads it (summary)"
"$ztpde" rules check "$root/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist" |
  grep -E '^(CST|UICST|condition groups|step lists|options|rules|note)|^  \[[0-9]+\] M_'

step "A secret field as the printer receives it, and back"
stored=$(printf '%s' 1234 | "$ztpde" secret encode --root "$root" AuthPassword -)
echo "stored form: $stored"
printf '%s' "$stored" | "$ztpde" secret decode --root "$root" AuthPassword - >/dev/null && echo "decodes back: yes"

step "Job ticket of a fresh dialog on the default queue"
"$ztpde" ticket dump --root "$root"

step "Sheet preview: two-sided, stapled, two copies"
cat >"$out/preview-settings.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>ZTDuplex</key><string>Double</string>
  <key>StapleSet</key><string>True</string>
  <key>StapleOption</key><string>1StapleLeft</string>
  <key>com.apple.print.PrintSettings.PMCopies</key><integer>2</integer>
</dict></plist>
PLIST
"$ztpde" preview --root "$root" --settings "$out/preview-settings.plist" "$out/preview.png" | grep -v ': -$'
echo "picture: $out/preview.png"

step "The dialog, driven by scripted input"
"$ztpde" ui-demo "$out/dialog.png"
echo "picture: $out/dialog.png"

step "The sample host print dialog driving the sample panels: two-sided, then saved and checked for printing"
# The panel's per-user preferences go to the demo's folder, not the user's own.
ZT_USER_PREFERENCES_DIR="$out/prefs" "$ztpde" dialog --root "$root" --queue Orbita_71K_3 \
  --script 'choose MediaType 1; pane Layout; choose Duplex 1' "$out/print-dialog.png"
echo "picture: $out/print-dialog.png"

step "Every panel's panes, sub-windows and controls"
ZT_USER_PREFERENCES_DIR="$out/prefs" "$ztpde" dialog --list --root "$root" --queue Orbita_74K_3 | grep -E '^(pane|subwindow) '

step "The guided tour of the sample panels on both queues, with a simulated printer"
"$top/tools/tour.sh" "$build" "$out"
