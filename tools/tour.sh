#!/usr/bin/env bash
# The guided tour of the sample panels on both queues: a simulated printer (a real snmpd on a free
# 127.0.0.1 port, serving the sample printer's MIB) that the tour's own copy of the driver tree
# points its queues at, then for each queue a sequence of steps through the host print dialog,
# each drawn to a picture. Writes OUT/index.html: the pictures in order, each with its caption and
# the ticket entries that step changed. The agent is stopped at the end, also on failure.
#
# tools/tour.sh BUILD OUT
set -euo pipefail
build=$1
out=$2
top=$(cd "$(dirname "$0")/.." && pwd)
ztpde="$build/bin/ztpde"
snmpd=/usr/sbin/snmpd
mkdir -p "$out"
work=$(mktemp -d /tmp/zt-tour-XXXXXX)
agent=""
cleanup() {
  if [ -n "$agent" ]; then kill "$agent" 2>/dev/null || true; wait "$agent" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -x "$snmpd" ]; then
  echo "tour: $snmpd is not installed (Debian package snmpd); the tour needs the simulated printer" >&2
  exit 1
fi

# The tour's driver tree: the sample one, its queues pointed at the simulated printer.
root="$work/root"
mkdir -p "$root"
cp -r "$top/driver/Library" "$top/driver/etc" "$root/"
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 - "$root/etc/cups/queues.plist" "$port" <<'PY'
import plistlib, sys
path, port = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    queues = plistlib.load(f)
for q in queues["Queues"]:
    q["DeviceURI"] = "lpd://127.0.0.1:%s/%s" % (port, q["Name"])
with open(path, "wb") as f:
    plistlib.dump(queues, f)
PY

# The simulated printer, as the device tests configure it: private configuration, no MIB files.
start_agent() {  # model
  mkdir -p "$work/snmp/persist"
  cat >"$work/snmp/snmpd.conf" <<CONF
[snmp] persistentDir $work/snmp/persist
[snmp] mibs :
agentaddress udp:127.0.0.1:$port
rocommunity public 127.0.0.1
override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str "$1"
override 1.3.6.1.2.1.1.2.0 object_id 1.3.6.1.4.1.32473.71
override 1.3.6.1.2.1.43.8.2.1.2.1.3 integer 3
override 1.3.6.1.2.1.43.8.2.1.2.1.4 integer 3
override 1.3.6.1.2.1.43.8.2.1.13.1.5 octet_str "LCT"
override 1.3.6.1.2.1.43.30.1.1.2.1.1 integer 3
override 1.3.6.1.2.1.43.30.1.1.2.1.2 integer 4
override 1.3.6.1.2.1.25.3.5.1.1.1 integer 3
override 1.3.6.1.4.1.32473.71.1.1.0 integer 1
override 1.3.6.1.2.1.2.2.1.6.1 octet_str "0:80:92:12:34:56"
CONF
  echo "mibs :" >"$work/snmp/snmp.conf"
  "$snmpd" -f -C -c "$work/snmp/snmpd.conf" -Lf "$work/snmp/snmpd.log" >/dev/null 2>&1 &
  agent=$!
  for _ in $(seq 100); do
    if ! python3 -c 'import socket, sys; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", int(sys.argv[1])))' "$port" 2>/dev/null; then
      return 0
    fi
    kill -0 "$agent" 2>/dev/null || { echo "tour: snmpd exited; see its log" >&2; cat "$work/snmp/snmpd.log" >&2; return 1; }
    sleep 0.05
  done
  echo "tour: snmpd did not take port $port" >&2
  return 1
}
stop_agent() {
  if [ -n "$agent" ]; then kill "$agent" 2>/dev/null || true; wait "$agent" 2>/dev/null || true; agent=""; fi
}
export SNMP_PERSISTENT_DIR="$work/snmp" SNMPCONFPATH="$work/snmp"

# Steps: caption | actions of the step | actions that close what the step left open (a sub-window,
# an alert), run before the next step's. A window left open is drawn beside the print dialog.
# A step whose actions are "!" runs the device-information acquisition instead of the dialog.
steps=(
  "The dialog opens on its first panel, Basic: the preview and the icon row follow the settings.||"
  "Basic: recycled paper from Tray 2 in grayscale, two copies (the stepper sets the host's copies; the panel's polling brings them to the preview).|choose MediaType Recycled; choose PaperSource \"Tray 2\"; choose ColorMode \"Gray Scale\"; step Copies up|"
  "Custom paper size: 2000 pt is over the limit of the \"CustomPaper\" entry, so OK explains and the sub-window stays open. It is then cancelled, which keeps nothing.|open CustomPaper; type Width 0 0 2000; press OK|answer 1; press Cancel"
  "Custom paper size: 210 x 297 pt, just before OK accepts it.|open CustomPaper; type Width 0 0 210; type Height 0 0 297|press OK"
  "A PPD conflict across panels: Transparency on the Basic panel greys out two-sided printing on the Layout panel, and the rule file says why.|choose PaperSource \"Auto Select\"; choose MediaType Transparency; pane Layout|"
  "Layout: plain paper again, then 2-sided, bound at the top, 2 pages per sheet.|pane Basic; choose MediaType Plain; pane Layout; choose Duplex 2-Sided; choose Binding \"Top Bind\"; choose PagesPerSheet \"2 in 1\"|"
  "Basic again: Rotate 180° switched on; then the host turns the page to landscape with its own orientation (not the panel's pop-up). The panel's polling notices it: the Orientation pop-up and the preview follow (the sheet turned upright with the two landscape pages one above the other, the 2 in 1 icon turned with it, the binding still at the top edge), and the rule on the page format's orientation switches Rotate 180° off and greys it out, with its hint.|pane Basic; toggle Rotate180; orientation landscape; advance 0.4|"
  "The host turns the page back to portrait, as the dialog opened (so no ticket entry differs from the start): at its next poll the panel offers Rotate 180° again (off, as the rule left it).|orientation portrait; advance 0.4|"
  "Finishing: without a finisher the rule greys out stapling, with its hint; the PPD's constraints grey out what needs the finisher too (punching, the finisher's trays, Offset).|pane Finishing|"
  "The device information dialog acquires the installed options from the simulated printer over SNMP (\"!\": the printer differs from the queue's PPD); the administrator then sets the queue to what was found: a booklet finisher and the hard disk. The picture is the printer as the dialog draws it.|!|"
  "The device information dialog from the main frame's button, with what was acquired.|press \"Device Information...\"|press OK"
  "Finishing on the updated queue: stapling and Offset are offered now; two staples, into the finisher's shift tray, each job shifted against the one before (Offset).|toggle Staple; choose StapleOption \"2 Staples\"; choose OutputBin \"Finisher Shift Tray\"; toggle Offset|"
  "Security: secure print with an ID and a password (shown masked, stored encrypted) and the user name.|pane Security; choose OutputMethod \"Secure Print\"; type JobID 0 0 A1; type Password 0 0 4711; type UserName 0 0 alice|"
  "Security: pages 1-3 and 8 accepted; then \"2-\" is refused when the field is ended: \"Enter page numbers from 1 to 9999, separated by commas, or ranges such as 2-5.\" 1-3,8 comes back when it is answered.|type Pages 0 0 1-3,8; return; type Pages 5 0 \",2-\"; return|answer 1"
  "Job accounting in its sub-window, with a section password, just before OK.|open AccountTrack; toggle Accounting; type SectionName 0 0 Sales; type SectionPassword 0 0 8150|press OK"
  "The detail view instead of the paper preview: every setting of the panel and of its sub-window, secrets masked.|select ViewType 1 0|"
  "The version dialog, from the device information dialog.|press \"Device Information...\"; press Version...|press OK; press OK"
  "The Wake-on-LAN dialog, from the device information dialog.|press \"Device Information...\"; press Wake-on-LAN...|press Cancel; press OK"
)
secrets=(4711 8150)

html="$out/index.html"
{
  echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Sample panels: guided tour</title>'
  echo '<style>body{font-family:sans-serif;margin:2em;max-width:60em}figure{margin:0 0 2.5em}img{border:1px solid #ccc}'
  echo 'code,pre{background:#f4f4f4}pre{padding:.5em;white-space:pre-wrap}</style></head><body>'
  echo '<h1>The sample panels, step by step</h1>'
  echo '<p>Each queue of the sample driver, driven through the host print dialog. Under each picture: what the step did and the ticket entries it changed (secret values in their encrypted stored form).</p>'
} >"$html"
esc() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }
tickets() { sed -n '/^ticket keys written:/,$p' | sed 1d; }

for queue in Orbita_71K_3 Orbita_74K_3; do
  model="Orbita ${queue#Orbita_}"
  model=${model/_/-}
  start_agent "$model"
  prefs="$work/prefs-$queue"
  mkdir -p "$prefs"
  echo "<h2>$model (queue $queue, simulated printer at 127.0.0.1:$port)</h2>" >>"$html"
  script=""
  previous=""
  n=0
  for step in "${steps[@]}"; do
    caption=${step%%|*}
    rest=${step#*|}
    actions=${rest%%|*}
    closing=${rest#*|}
    n=$((n + 1))
    name=$(printf '%s-%02d' "$queue" "$n")
    if [ "$actions" = "!" ]; then
      ZT_USER_PREFERENCES_DIR="$prefs" "$ztpde" device-info --root "$root" --queue "$queue" --acquire >"$out/$name.txt" 2>&1
      "$ztpde" device-picture --root "$root" --queue "$queue" "$out/$name.png" >/dev/null
      changed=$(cat "$out/$name.txt")
      # The administrator applies what was found to the queue (its own PPD copy).
      ppd="$root/etc/cups/ppd/$queue.ppd"
      model_ppd=$(readlink -f "$ppd")
      rm -f "$ppd"
      sed -e 's/^\*DefaultFinisher: .*/*DefaultFinisher: BookletFinisher/' \
          -e 's/^\*DefaultHardDisk: .*/*DefaultHardDisk: Installed/' "$model_ppd" >"$ppd"
    else
      run="$script"
      [ -n "$actions" ] && run="${run:+$run; }$actions"
      if ! ZT_USER_PREFERENCES_DIR="$prefs" "$ztpde" dialog --all --root "$root" --queue "$queue" --script "$run" \
          "$out/$name.png" >"$out/$name.txt" 2>&1; then
        echo "tour: step $n on $queue failed:" >&2
        cat "$out/$name.txt" >&2
        exit 1
      fi
      script="$run"
      [ -n "$closing" ] && script="${script:+$script; }$closing"
      now=$(tickets <"$out/$name.txt")
      changed=$(diff <(printf '%s\n' "$previous") <(printf '%s\n' "$now") | sed -n 's/^> //p' || true)
      previous=$now
    fi
    printf '  %-18s %s\n' "$name.png" "$caption"
    {
      echo "<figure><img src=\"$name.png\" alt=\"$queue step $n\">"
      echo "<figcaption><p><b>$n.</b> $(printf '%s' "$caption" | esc)</p>"
      [ "$actions" != "!" ] && [ -n "$actions" ] && echo "<p>Script: <code>$(printf '%s' "$actions" | esc)</code></p>"
      hint=$(sed -n 's/^hint: //p' "$out/$name.txt" | head -1)
      [ -n "$hint" ] && echo "<p>Hint area: <i>$(printf '%s' "$hint" | esc)</i></p>"
      [ -n "$changed" ] && echo "<pre>$(printf '%s\n' "$changed" | esc)</pre>"
      echo "</figcaption></figure>"
    } >>"$html"
  done
  stop_agent
  # No secret typed in the tour appears in the clear in what it wrote or in the preferences.
  for s in "${secrets[@]}"; do
    if grep -rqF -- "$s" "$out"/"$queue"-*.txt "$prefs"; then
      echo "tour: the secret $s appears in the clear" >&2
      exit 1
    fi
  done
done
echo '</body></html>' >>"$html"
echo "tour: $html"
echo "tour: no typed password appears in the clear in the ticket dumps, the preference files or the tour's logs"
