#!/usr/bin/env python3
"""Extracts a few dozen PPDs of other makers from Debian's openprinting-ppds archive program.

usage: extract_real_ppds.py ARCHIVE OUTDIR

The archive program answers "list" and "cat URI", but every "cat" unpacks the archive again (about
half a second each). This script loads the program's index once and unpacks its data in one
streaming pass, stopping after the last PPD it needs, so the whole set takes a few seconds.
Writes OUTDIR/<Maker>-<name>.ppd and OUTDIR/list.txt (one file name a line).
"""
import base64
import importlib.machinery
import importlib.util
import lzma
import os
import sys

MAKERS = ["Ricoh", "Lexmark", "Canon", "Toshiba", "HP", "Kyocera", "Sharp", "Brother", "Epson",
          "Oki", "KONICA_MINOLTA", "Samsung", "Oce", "Utax"]
PER_MAKER = 3
# libcups reads very large PPDs slowly under the sanitizers; the sweep wants variety, not bulk.
MAX_BYTES = 250000
CHUNK = 20000000  # the archive program's own decompression step


def load_index(program):
    loader = importlib.machinery.SourceFileLoader("openprinting_ppds_archive", program)
    module_spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(module_spec)
    loader.exec_module(module)
    return module.load()


def pick(index):
    by_maker = {}
    for key, value in index.items():
        if key == "ARCHIVE" or not isinstance(value, list) or len(value) < 2:
            continue
        parts = key.split("/")
        if len(parts) < 4 or parts[1] != "ppd" or parts[2] != "openprinting":
            continue
        if value[1] > MAX_BYTES:
            continue
        by_maker.setdefault(parts[3], []).append(key)
    chosen = []
    for maker in MAKERS:
        keys = sorted(by_maker.get(maker, []))
        if not keys:
            continue
        # Spread over the maker's range: first, middle and last files differ most.
        step = max(1, (len(keys) - 1) // max(1, PER_MAKER - 1))
        picks = sorted(set(keys[min(i * step, len(keys) - 1)] for i in range(PER_MAKER)))
        chosen += [(maker, k) for k in picks]
    return chosen


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    index = load_index(program)
    chosen = pick(index)
    wanted = sorted((index[k][0], index[k][1], maker, k) for maker, k in chosen)
    archive = base64.b64decode(index["ARCHIVE"].encode("ascii"))
    decompressor = lzma.LZMADecompressor()
    buffer, base, names = bytearray(), 0, []
    for start, length, maker, key in wanted:
        while base + len(buffer) < start + length:
            if decompressor.eof:
                break
            data = decompressor.decompress(archive, CHUNK) if not buffer and base == 0 else \
                decompressor.decompress(b"", CHUNK)
            archive = b""
            if not data and decompressor.eof:
                break
            buffer += data
            # Keep only what later picks can still need.
            if start > base:
                drop = min(start - base, len(buffer))
                del buffer[:drop]
                base += drop
        text = bytes(buffer[start - base:start - base + length])
        if len(text) != length:
            sys.exit("extract_real_ppds: archive ended early at " + key)
        name = maker + "-" + "_".join(key.split("/")[4:]).replace(" ", "_")
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(text)
        names.append(name)
    with open(os.path.join(outdir, "list.txt"), "w") as f:
        f.write("".join(n + "\n" for n in sorted(names)))
    print("extract_real_ppds: %d PPDs in %s" % (len(names), outdir))


if __name__ == "__main__":
    main()
