#!/usr/bin/env bash
# The main job: the sample host print dialog driving the sample bundle on the sample driver.
set -euo pipefail
build=$1; shift
top=$(cd "$(dirname "$0")/.." && pwd)
ztpde="$build/bin/ztpde"
if [ ! -x "$ztpde" ]; then
  echo "demo: $ztpde was not built" >&2
  exit 1
fi
"$ztpde" plist canon "$top/driver/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist" /dev/stdout
