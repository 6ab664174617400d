#!/usr/bin/env bash
# The main job on the sample driver: what the dialog learns from each queue, the PPD options it
# binds, typed-text checks, the ticket, secret fields, and the dialog rendered to a picture.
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

step "A secret field as the printer receives it, and back"
stored=$(printf '%s' 1234 | "$ztpde" secret encode --root "$root" AuthPassword -)
echo "stored form: $stored"
printf '%s' "$stored" | "$ztpde" secret decode --root "$root" AuthPassword - >/dev/null && echo "decodes back: yes"

step "Job ticket of a fresh dialog on the default queue"
"$ztpde" ticket dump --root "$root"

step "The dialog, driven by scripted input"
"$ztpde" ui-demo "$out/dialog.png"
echo "picture: $out/dialog.png"
