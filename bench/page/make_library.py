#!/usr/bin/python3
"""Makes the page benchmark's libraries of real MP3 files, once, outside the repository.

  make_library.py SPEC.json FOLDER   writes FOLDER/music from the spec and prints FOLDER;
                                     a FOLDER that is complete (FOLDER/done) is kept

SPEC.json: {"files": [{"path": "Artist/Album/name.mp3", "title", "artist", "album", "year"
(text or null), "bitrate": 128|192|256|320|null}, ...], "coverBytes": N or 0}. The audio is a
second of lame CBR at the file's bit rate, encoded once per rate; a null bit rate gives a file
whose bytes after the tag hold no MPEG frame. Tags are ID3v2.4, written by mutagen. With
coverBytes, every file carries a front cover: one JPEG of about that size (ffmpeg, noise, so
that it does not compress away), made distinct per file by a comment segment, so that no
browser cache shares two of them. Runs with Debian's python3 (python3-mutagen), lame and ffmpeg.
"""

import json
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

import mutagen.id3 as id3

RATES = [128, 192, 256, 320]


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def encode(work, rate):
    wav = os.path.join(work, "tone.wav")
    if not os.path.exists(wav):
        run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
             "-ac", "2", "-ar", "44100", wav])
    mp3 = os.path.join(work, "%d.mp3" % rate)
    run(["lame", "--quiet", "-b", str(rate), "--cbr", wav, mp3])
    return open(mp3, "rb").read()


def make_cover(work, size):
    """A JPEG of noise whose size is close to `size`: the quality is searched."""
    best = None
    for quality in range(2, 32):
        out = os.path.join(work, "cover-%d.jpg" % quality)
        run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "nullsrc=s=1000x1000,geq=random(1)*255:128+30*sin(X/40):128+30*cos(Y/50)",
             "-frames:v", "1", "-q:v", str(quality), "-y", out])
        data = open(out, "rb").read()
        if best is None or abs(len(data) - size) < abs(len(best) - size):
            best = data
        if len(data) <= size:
            break
    return best


def distinct(cover, index):
    # A COM segment right after SOI: the picture stays the same, the bytes do not.
    text = ("brumo page benchmark %d" % index).encode()
    return cover[:2] + b"\xff\xfe" + (len(text) + 2).to_bytes(2, "big") + text + cover[2:]


AUDIO = {}
COVER = None


def init(audio, cover):
    global AUDIO, COVER
    AUDIO = audio
    COVER = cover


def write_one(job):
    index, music, entry = job
    target = os.path.join(music, entry["path"])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    rate = entry.get("bitrate")
    with open(target, "wb") as f:
        f.write(AUDIO[rate] if rate in AUDIO else b"\0" * 4096)
    tags = id3.ID3()
    enc = id3.Encoding.UTF8
    if entry.get("title"):
        tags.add(id3.TIT2(encoding=enc, text=[entry["title"]]))
    if entry.get("artist"):
        tags.add(id3.TPE1(encoding=enc, text=[entry["artist"]]))
    if entry.get("album"):
        tags.add(id3.TALB(encoding=enc, text=[entry["album"]]))
    if entry.get("year"):
        tags.add(id3.TYER(encoding=enc, text=[str(entry["year"])]))
    if COVER:
        tags.add(id3.APIC(encoding=enc, mime="image/jpeg", type=3, desc="",
                          data=distinct(COVER, index)))
    tags.save(target, v2_version=4)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    spec = json.load(open(argv[1], encoding="utf-8"))
    final = argv[2]
    if os.path.exists(os.path.join(final, "done")):
        print(final)
        return 0
    shutil.rmtree(final, ignore_errors=True)
    os.makedirs(final)
    work = tempfile.mkdtemp(prefix="work-", dir=final)
    audio = {rate: encode(work, rate) for rate in RATES}
    cover = make_cover(work, spec["coverBytes"]) if spec.get("coverBytes") else None
    music = os.path.join(final, "music")
    jobs = [(i, music, e) for i, e in enumerate(spec["files"])]
    with multiprocessing.Pool(min(8, os.cpu_count() or 4), init, (audio, cover)) as pool:
        pool.map(write_one, jobs, chunksize=64)
    shutil.rmtree(work)
    if cover:
        with open(os.path.join(final, "cover-bytes"), "w") as f:
            f.write(str(len(cover)))
    open(os.path.join(final, "done"), "w").close()
    print(final)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
