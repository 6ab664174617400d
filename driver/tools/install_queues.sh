#!/usr/bin/env bash
# Adds the print queues of both models to a CUPS server, each with its model PPD and the sample
# filter orbita-ticket.
#
#   install_queues.sh [--server HOST[:PORT]] [--filter PROGRAM] --device URI [QUEUE...]
#
# QUEUE is Orbita_71K_3 or Orbita_74K_3 (default: both). "{queue}" in the device URI becomes the
# queue name (file:///var/spool/orbita/{queue}.prn needs "FileDevice Yes" on the server). PROGRAM
# is the filter as the server finds it: a name in its filter folder (default orbita-ticket, as
# installed into /usr/lib/cups/filter) or an absolute path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
server=() filter=orbita-ticket device=""
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server=(-h "$2"); shift 2 ;;
    --filter) filter=$2; shift 2 ;;
    --device) device=$2; shift 2 ;;
    --*) echo "install_queues: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -z "$device" ]; then
  echo "usage: install_queues.sh [--server HOST[:PORT]] [--filter PROGRAM] --device URI [QUEUE...]" >&2
  exit 2
fi
[ $# -gt 0 ] || set -- Orbita_71K_3 Orbita_74K_3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for queue in "$@"; do
  case "$queue" in
    Orbita_71K_3) model="Orbita 71K-3" ;;
    Orbita_74K_3) model="Orbita 74K-3" ;;
    *) echo "install_queues: unknown queue $queue" >&2; exit 2 ;;
  esac
  ppd="$tmp/$queue.ppd"
  # The queue's PPD is the model's, naming the filter: PostScript as the application gives it,
  # or as the server's own PostScript filter prepared it.
  {
    cat "$here/Library/Printers/PPDs/Contents/Resources/$model.ppd"
    printf '*cupsFilter2: "application/postscript application/vnd.orbita-postscript 0 %s"\n' "$filter"
    printf '*cupsFilter2: "application/vnd.cups-postscript application/vnd.orbita-postscript 0 %s"\n' "$filter"
  } >"$ppd"
  lpadmin "${server[@]}" -p "$queue" -E -v "${device//\{queue\}/$queue}" -P "$ppd" -D "$model" 2>&1 |
    grep -v 'Printer drivers are deprecated' >&2 || true
  # lpadmin answers 0 on some failures; the queue must be there.
  lpstat "${server[@]}" -p "$queue" >/dev/null
done
