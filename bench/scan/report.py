#!/usr/bin/python3
"""Prints the scan benchmark's tables from the RESULT lines that run.sh collected, and checks
Brumo's records against what the library generator wrote.

  report.py LIBRARY_ROOT OUT_DIR
"""

import json
import os
import sys

MIB = 1024 * 1024

LABEL = {
    "brumo": "Brumo get_mp3_metadata",
    "floor": "floor: open, stat, tag+frame, whole if uncounted",
    "floor-mmap": "floor, whole-file part through mmap",
    "taglib": "TagLib 1.13 reader",
    "taglib-mt": "TagLib 1.13 reader, same threads",
    "mutagen": "mutagen 1.46 reader",
}
ORDER = ["brumo", "floor", "floor-mmap", "taglib", "taglib-mt", "mutagen"]


def best_runs(path):
    """Best wall time per reader, with that run's other figures."""
    best = {}
    if not os.path.exists(path):
        return best
    with open(path) as f:
        for line in f:
            p = line.split()
            if len(p) < 8 or p[0] != "RESULT":
                continue
            r = {"threads": int(p[2]), "files": int(p[3]), "seconds": float(p[4]),
                 "bytes": int(p[5]), "rss_kib": int(p[6]), "cpu": float(p[7])}
            if p[1] not in best or r["seconds"] < best[p[1]]["seconds"]:
                best[p[1]] = r
    return best


def audio_runs(path):
    best = {}
    if os.path.exists(path):
        for line in open(path):
            p = line.split()
            if len(p) >= 4 and p[0] == "RESULT":
                size, seconds = int(p[2]), float(p[3])
                if p[1] not in best or seconds < best[p[1]][1]:
                    best[p[1]] = (size, seconds)
    return best


def table(best):
    print("%-52s %7s %8s %9s %9s %9s %9s" % ("reader", "threads", "seconds", "files/s",
                                             "MiB read", "CPU s", "peak MiB"))
    for k in ORDER:
        if k in best:
            b = best[k]
            print("%-52s %7d %8.3f %9.0f %9.1f %9.3f %9.1f" % (
                LABEL[k], b["threads"], b["seconds"], b["files"] / b["seconds"],
                b["bytes"] / MIB, b["cpu"], b["rss_kib"] / 1024))


def ratio(best, other, field="seconds"):
    if "brumo" not in best or other not in best:
        return float("nan")
    return best[other][field] / best["brumo"][field]


def read_rows(path):
    rows = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                p = line.rstrip("\n").split("\t")
                if len(p) == 8:
                    rows[os.path.realpath(p[0])] = p
    return rows


def check_rows(manifest, library, rows_file):
    """Brumo's records against what the generator wrote."""
    brumo = read_rows(rows_file)
    wrong, examples = {}, []
    for e in manifest["files"]:
        r = brumo.get(os.path.realpath(os.path.join(library, e["path"])))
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
    return len(brumo), wrong, examples


def main(argv):
    libroot, out = argv[1], argv[2]
    manifest = json.load(open(os.path.join(libroot, "manifest.json"), encoding="utf-8"))
    files = manifest["files"]
    n = len(files)
    kinds = {}
    for e in files:
        kind = {"info": "CBR with Info", "xing": "VBR with Xing", "none": "CBR, no VBR header"}[
            e["base"].split("_")[-1]]
        kinds[kind] = kinds.get(kind, 0) + 1
    covers = sum(1 for e in files if e["cover"])
    v23 = sum(1 for e in files if e["version"] == 3)
    print("Library: %d MP3 files, %.2f GiB, 30 s to 5 min (mean %.0f s); %s; ID3v2.3 %d, "
          "v2.4 %d; %d with a cover of 100 KB to 1 MB." % (
              n, sum(e["size"] for e in files) / (1024 * MIB),
              sum(e["seconds"] for e in files) / n,
              ", ".join("%s %d" % kv for kv in sorted(kinds.items())), v23, n - v23, covers))
    print("Warm page cache; best wall time of the runs; MiB read = rchar of the process "
          "(read/pread calls, page-cache hits included); CPU = user + system, all threads.")

    best = best_runs(os.path.join(out, "results-all"))
    print()
    print("All files")
    table(best)
    print()
    if "brumo" in best:
        br = best["brumo"]
        floor_ratio = br["seconds"] / best["floor"]["seconds"] if "floor" in best else float("nan")
        rows = [
            ("TagLib time / Brumo time (TagLib on 1 thread)", ratio(best, "taglib"), ">= 3",
             ratio(best, "taglib") >= 3),
            ("TagLib time / Brumo time (TagLib on same threads)", ratio(best, "taglib-mt"), "",
             None),
            ("mutagen time / Brumo time", ratio(best, "mutagen"), ">= 20",
             ratio(best, "mutagen") >= 20),
            ("Brumo time / floor time", floor_ratio, "<= 1.5", floor_ratio <= 1.5),
            ("Brumo time / floor time, floor through mmap",
             br["seconds"] / best["floor-mmap"]["seconds"] if "floor-mmap" in best
             else float("nan"), "", None),
            ("TagLib time / floor time (best any reader can do)",
             best["taglib"]["seconds"] / best["floor"]["seconds"]
             if "taglib" in best and "floor" in best else float("nan"), "", None),
            ("TagLib time / floor-through-mmap time",
             best["taglib"]["seconds"] / best["floor-mmap"]["seconds"]
             if "taglib" in best and "floor-mmap" in best else float("nan"), "", None),
            ("mutagen time / floor time",
             best["mutagen"]["seconds"] / best["floor"]["seconds"]
             if "mutagen" in best and "floor" in best else float("nan"), "", None),
            ("mutagen time / floor-through-mmap time",
             best["mutagen"]["seconds"] / best["floor-mmap"]["seconds"]
             if "mutagen" in best and "floor-mmap" in best else float("nan"), "", None),
            ("Brumo CPU / floor CPU", br["cpu"] / best["floor"]["cpu"] if "floor" in best
             else float("nan"), "", None),
            ("Brumo bytes read / floor bytes read", br["bytes"] / best["floor"]["bytes"]
             if "floor" in best else float("nan"), "", None),
            ("Brumo scan peak resident memory, MiB", br["rss_kib"] / 1024, "< 64",
             br["rss_kib"] / 1024 < 64),
        ]
        for name, value, target, ok in rows:
            verdict = "" if ok is None else ("met" if ok else "MISSED")
            print("%-52s %8.2f  %-7s %s" % (name, value, target, verdict))

    audio = audio_runs(os.path.join(out, "results-audio"))
    if "read_audio_file" in audio:
        size, seconds = audio["read_audio_file"]
        gbs = size / seconds / 1e9
        print("%-52s %8.2f  %-7s %s" % ("read_audio_file of %.0f MB (read + Base64), GB/s" %
                                       (size / 1e6), gbs, ">= 1", "met" if gbs >= 1 else "MISSED"))
    if "base64" in audio:
        size, seconds = audio["base64"]
        print("%-52s %8.2f" % ("Base64 encoder alone on the same bytes, GB/s", size / seconds / 1e9))

    for tree, what in (("counted", "Files whose Xing/Info frame count gives the duration"),
                       ("uncounted", "Files without a frame count (whole file read for the "
                        "duration)")):
        b = best_runs(os.path.join(out, "results-" + tree))
        if not b:
            continue
        print()
        print("%s: %d files" % (what, b.get("brumo", b.get("floor"))["files"]))
        table(b)
        print("ratios: TagLib/Brumo %.2f, TagLib same threads/Brumo %.2f, mutagen/Brumo %.2f, "
              "Brumo/floor %.2f, Brumo/floor-mmap %.2f" % (
                  ratio(b, "taglib"), ratio(b, "taglib-mt"), ratio(b, "mutagen"),
                  1 / ratio(b, "floor"), 1 / ratio(b, "floor-mmap")))

    print()
    got, wrong, examples = check_rows(manifest, os.path.join(libroot, "music"),
                                      os.path.join(out, "brumo-all.tsv"))
    if not wrong:
        print("Records: all %d of Brumo's records hold what the generator wrote (title, "
              "artists, album, TYER year, whole seconds, 44.1 kHz)." % got)
    else:
        print("Records: %d of %d; fields that differ from what the generator wrote: %s" % (
            got, n, ", ".join("%s %d" % kv for kv in sorted(wrong.items()))))
        for e in examples:
            print("  " + e)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
