#!/usr/bin/python3
"""Prints the scan benchmark's table from the RESULT lines that run.sh collected, and checks the
readers' answers against the library's manifest.

  report.py RESULTS MANIFEST LIBRARY ROWS_DIR
"""

import json
import os
import sys

MIB = 1024 * 1024


def best_runs(path):
    best = {}
    audio = {}
    with open(path) as f:
        for line in f:
            p = line.split()
            if not p or p[0] != "RESULT":
                continue
            if p[1] in ("read_audio_file", "base64"):
                size, seconds = int(p[2]), float(p[3])
                if p[1] not in audio or seconds < audio[p[1]][1]:
                    audio[p[1]] = (size, seconds)
                continue
            name, threads, files, seconds, nbytes, rss = p[1], int(p[2]), int(p[3]), \
                float(p[4]), int(p[5]), int(p[6])
            if name not in best or seconds < best[name]["seconds"]:
                best[name] = {"threads": threads, "files": files, "seconds": seconds,
                              "bytes": nbytes, "rss_kib": rss}
    return best, audio


def read_rows(path):
    rows = {}
    if not os.path.exists(path):
        return rows
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            p = line.rstrip("\n").split("\t")
            if len(p) == 8:
                rows[os.path.realpath(p[0])] = p
    return rows


def check_rows(manifest, library, rows_dir):
    """Brumo's records against what the generator wrote; mutagen and TagLib for reference."""
    brumo = read_rows(os.path.join(rows_dir, "brumo.tsv"))
    wrong = {}
    examples = []
    for e in manifest["files"]:
        path = os.path.realpath(os.path.join(library, e["path"]))
        r = brumo.get(path)
        if r is None:
            wrong["missing"] = wrong.get("missing", 0) + 1
            continue
        want = {
            "title": e["title"], "artist": e["artist"].replace("\0", "|"), "album": e["album"],
            "year": str(e["year"]) if e["year"] is not None else "-",
            "duration": str(int(e["seconds"])), "sample_rate": "44100",
        }
        got = dict(zip(["path", "title", "artist", "album", "year", "duration", "bitrate",
                        "sample_rate"], r))
        for k, v in want.items():
            if got[k] != v:
                wrong[k] = wrong.get(k, 0) + 1
                if len(examples) < 8:
                    examples.append("%s: %s = %r, generator wrote %r" % (e["path"], k, got[k], v))
    return len(manifest["files"]), len(brumo), wrong, examples


def main(argv):
    results, manifest_path, library, rows_dir = argv[1:5]
    best, audio = best_runs(results)
    manifest = json.load(open(manifest_path, encoding="utf-8"))
    total = sum(e["size"] for e in manifest["files"])
    n = len(manifest["files"])
    kinds = {}
    for e in manifest["files"]:
        kind = e["base"].split("_")[-1]
        kinds[kind] = kinds.get(kind, 0) + 1
    covers = sum(1 for e in manifest["files"] if e["cover"])
    v23 = sum(1 for e in manifest["files"] if e["version"] == 3)
    print("Library: %d MP3 files, %.2f GiB, %.0f s mean length; %s; v2.3 %d / v2.4 %d; "
          "%d with a cover of 100 KB to 1 MB" % (
              n, total / (1024 * MIB), sum(e["seconds"] for e in manifest["files"]) / n,
              ", ".join("%s %d" % kv for kv in sorted(kinds.items())), v23, n - v23, covers))
    print("Warm page cache; best of the runs; bytes read = rchar of the process "
          "(read/pread calls, page-cache hits included).")
    print()
    order = ["brumo", "floor", "taglib", "taglib-mt", "mutagen"]
    label = {"brumo": "Brumo get_mp3_metadata", "floor": "floor (open, stat, tag + first "
             "frame, whole file without Xing/Info)", "taglib": "TagLib 1.13 reader",
             "taglib-mt": "TagLib 1.13 reader, same threads", "mutagen": "mutagen reader"}
    print("%-58s %7s %9s %10s %11s %10s" % ("reader", "threads", "seconds", "files/s",
                                           "MiB read", "peak MiB"))
    for k in order:
        if k in best:
            b = best[k]
            print("%-58s %7d %9.3f %10.0f %11.1f %10.1f" % (
                label[k], b["threads"], b["seconds"], b["files"] / b["seconds"],
                b["bytes"] / MIB, b["rss_kib"] / 1024))
    print()
    if "brumo" in best:
        br = best["brumo"]

        def ratio(other):
            return best[other]["seconds"] / br["seconds"] if other in best else float("nan")

        checks = [
            ("Brumo vs TagLib (1 thread)", ratio("taglib"), ">= 3x", ratio("taglib") >= 3),
            ("Brumo vs TagLib (same threads)", ratio("taglib-mt"), "(for reference)", None),
            ("Brumo vs mutagen", ratio("mutagen"), ">= 20x", ratio("mutagen") >= 20),
            ("Brumo time / floor time", br["seconds"] / best["floor"]["seconds"]
             if "floor" in best else float("nan"), "<= 1.5",
             "floor" in best and br["seconds"] / best["floor"]["seconds"] <= 1.5),
            ("Brumo bytes read / floor bytes read", br["bytes"] / best["floor"]["bytes"]
             if "floor" in best else float("nan"), "(for reference)", None),
        ]
        for name, value, target, ok in checks:
            verdict = "" if ok is None else ("met" if ok else "MISSED")
            print("%-40s %8.2f  %-16s %s" % (name, value, target, verdict))
        rss = br["rss_kib"] / 1024
        print("%-40s %8.1f  %-16s %s" % ("Brumo scan peak resident MiB", rss, "< 64",
                                          "met" if rss < 64 else "MISSED"))
    for name in ("read_audio_file", "base64"):
        if name in audio:
            size, seconds = audio[name]
            gbs = size / seconds / 1e9
            what = ("read_audio_file (read + Base64), %.1f MB file" % (size / 1e6)
                    if name == "read_audio_file" else "Base64 encoder alone, same bytes")
            print("%-40s %8.2f  %-16s %s" % (what + " GB/s", gbs, ">= 1 GB/s" if
                                              name == "read_audio_file" else "(for reference)",
                                              ("met" if gbs >= 1 else "MISSED")
                                              if name == "read_audio_file" else ""))
    print()
    count, got, wrong, examples = check_rows(manifest, library, rows_dir)
    if not wrong:
        print("Records: all %d of Brumo's records hold what the generator wrote (texts, TYER "
              "year, whole seconds, 44.1 kHz)." % count)
    else:
        print("Records: %d files, %d records; fields that differ from what the generator wrote:"
              " %s" % (count, got, ", ".join("%s %d" % kv for kv in sorted(wrong.items()))))
        for e in examples:
            print("  " + e)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
