#!/usr/bin/python3
"""The record's fields read with mutagen, for comparison: TIT2, TPE1, TALB and TYER (no
translation between tag versions) and mutagen's MPEG stream info (length, bit rate, sampling
frequency). One thread, as mutagen is used.

  mutagen_scan.py DIR [--rows FILE]
"""

import os
import resource
import sys
import time

import mutagen.id3 as id3
import mutagen.mp3


def rchar():
    with open("/proc/self/io") as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    return 0


def mp3_files(root):
    out = []
    for dirpath, dirnames, filenames in os.walk(root):
        for name in filenames:
            if name.lower().endswith(".mp3") and len(name) > 4:
                out.append(os.path.join(dirpath, name))
    return out


def text(tags, fid):
    f = tags.get(fid) if tags is not None else None
    return "|".join(str(t) for t in f.text) if f is not None and f.text else "-"


def read_one(path):
    try:
        f = mutagen.mp3.MP3(path, ID3=lambda *a, **k: id3.ID3(*a, translate=False, **k))
    except Exception:
        return [path] + ["-"] * 7
    t = f.tags
    i = f.info
    return [path, text(t, "TIT2"), text(t, "TPE1"), text(t, "TALB"), text(t, "TYER"),
            str(int(i.length)), str(i.bitrate // 1000), str(i.sample_rate)]


def main(argv):
    rows_file = argv[argv.index("--rows") + 1] if "--rows" in argv else None
    b0 = rchar()
    c0 = time.process_time()
    t0 = time.perf_counter()
    rows = [read_one(p) for p in mp3_files(argv[1])]
    seconds = time.perf_counter() - t0
    cpu = time.process_time() - c0
    b1 = rchar()
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("RESULT mutagen 1 %d %.6f %d %d %.6f" % (len(rows), seconds, b1 - b0, rss, cpu))
    if rows_file:
        with open(rows_file, "w", encoding="utf-8", errors="surrogateescape") as f:
            for r in rows:
                f.write("\t".join(x.replace("\t", " ").replace("\n", " ").replace("\0", "|")
                                  for x in r) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
