#!/usr/bin/python3
"""Builds the scan benchmark's music library once, outside the repository.

  make_library.py ROOT [COUNT]   prints the library folder (ROOT/library-<stamp>): music/
                                 holds the library, views/counted and views/uncounted the same
                                 files (hard links) split by whether a Xing/Info frame count
                                 gives the duration

A handful of five-minute base signals are encoded once (lame CBR with its Info header, lame VBR
with a Xing header, ffmpeg CBR without any VBR header, at several bit rates); every file of the
library is then cut from one of them by whole frames (30 s to 5 min, the Xing/Info frame count
patched to the cut), given an ID3v2.3 or v2.4 tag written by mutagen (about a third with a cover
of 100 KB to 1 MB) and laid out as Artist/Album/NN - Title.mp3. Runs with Debian's python3.
"""

import hashlib
import io
import json
import multiprocessing
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

import mutagen.id3 as id3

SECONDS = 300
RATE = 44100
SPF = 1152  # MPEG-1 Layer III samples per frame

# (name, kind, encoder arguments, share of the library)
BASES = [
    ("cbr128_info", "info", ["lame", "--quiet", "-b", "128"], 14),
    ("cbr192_info", "info", ["lame", "--quiet", "-b", "192"], 10),
    ("cbr320_info", "info", ["lame", "--quiet", "-b", "320"], 10),
    ("vbr_v0_xing", "xing", ["lame", "--quiet", "-V", "0"], 12),
    ("vbr_v2_xing", "xing", ["lame", "--quiet", "-V", "2"], 12),
    ("vbr_v5_xing", "xing", ["lame", "--quiet", "-V", "5"], 8),
    ("cbr128_none", "none", ["ffmpeg", "128k"], 12),
    ("cbr192_none", "none", ["ffmpeg", "192k"], 8),
    ("cbr256_none", "none", ["ffmpeg", "256k"], 7),
    ("cbr320_none", "none", ["ffmpeg", "320k"], 7),
]

L3_BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0]


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def encode_base(work, base):
    name, kind, enc, _ = base
    wav = os.path.join(work, name + ".wav")
    # Music-like enough for VBR to vary: two sweeps, noise and a tremolo.
    run(["sox", "-R", "-n", "-r", str(RATE), "-c", "2", "-b", "16", wav, "synth", str(SECONDS),
         "sine", "80-2000", "sine", "3000-300", "pinknoise", "tremolo", "3", "40", "vol", "0.3"])
    out = os.path.join(work, name + ".mp3")
    if enc[0] == "lame":
        run(enc + [wav, out])
    else:
        run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-i", wav, "-c:a", "libmp3lame",
             "-b:a", enc[1], "-write_xing", "0", "-id3v2_version", "0", "-map_metadata", "-1",
             out])
    os.remove(wav)
    return out


def frames_of(data):
    """Offsets and lengths of the MPEG-1 Layer III frames of an untagged file."""
    out = []
    pos = 0
    while pos + 4 <= len(data):
        b1, b2 = data[pos + 1], data[pos + 2]
        if data[pos] != 0xFF or (b1 & 0xFE) != 0xFA:
            raise ValueError("lost sync at %d" % pos)
        br = L3_BITRATES[b2 >> 4] * 1000
        length = 144 * br // RATE + ((b2 >> 1) & 1)
        if length <= 4 or pos + length > len(data):
            break
        out.append((pos, length))
        pos += length
    return out


def xing_offset(data, pos):
    mono = (data[pos + 3] >> 6) == 3
    return pos + 4 + (17 if mono else 32)


def has_vbr_header(data, frame):
    off = xing_offset(data, frame[0])
    return data[off:off + 4] in (b"Xing", b"Info")


def cut(base, n_frames, start):
    """The base cut to n_frames audio frames from `start`; the Xing/Info frame, when the base has
    one, stays first with its frame and byte counts set to the cut."""
    data, frames, vbr = base
    audio = frames[1:] if vbr else frames
    start = min(start, len(audio) - n_frames)
    chosen = audio[start:start + n_frames]
    body = b"".join(data[o:o + n] for o, n in chosen)
    if not vbr:
        return body
    head = bytearray(data[frames[0][0]:frames[0][0] + frames[0][1]])
    off = xing_offset(head, 0)
    flags = struct.unpack(">I", head[off + 4:off + 8])[0]
    p = off + 8
    if flags & 1:
        struct.pack_into(">I", head, p, n_frames)
        p += 4
    if flags & 2:
        struct.pack_into(">I", head, p, len(body) + len(head))
    return bytes(head) + body


# --- names and tags --------------------------------------------------------------------------

WORDS = ["Blue", "Night", "River", "Echo", "Golden", "Silent", "Storm", "Paper", "Glass",
         "Winter", "Summer", "Neon", "Velvet", "Ashes", "Mirror", "Ocean", "Dust", "Fire",
         "Café", "Über", "Señor", "Naïve", "Ångström", "Łódź"]
JA = ["夜明け", "青い空", "さくら", "東京", "月光", "風の歌", "雨音", "星空", "花火", "静寂"]


def phrase(rng, n, japanese=False):
    if japanese:
        return "".join(rng.choice(JA) for _ in range(n))
    return " ".join(rng.choice(WORDS) for _ in range(n))


def make_tag(rng, t, cover):
    v = 3 if rng.random() < 0.5 else 4
    enc = rng.choice([id3.Encoding.LATIN1, id3.Encoding.UTF16] if v == 3 else
                     [id3.Encoding.LATIN1, id3.Encoding.UTF16, id3.Encoding.UTF16BE,
                      id3.Encoding.UTF8, id3.Encoding.UTF8])
    comment = phrase(rng, 6) if rng.random() < 0.5 else None
    texts = [t["title"], t["album"], comment or ""] + t["artists"]
    if enc == id3.Encoding.LATIN1 and not all(all(ord(c) < 256 for c in x) for x in texts):
        enc = id3.Encoding.UTF16
    tags = id3.ID3()
    tags.add(id3.TIT2(encoding=enc, text=[t["title"]]))
    tags.add(id3.TPE1(encoding=enc, text=t["artists"]))
    tags.add(id3.TALB(encoding=enc, text=[t["album"]]))
    tags.add(id3.TRCK(encoding=enc, text=["%d/%d" % (t["track"], t["tracks"])]))
    tags.add(id3.TCON(encoding=enc, text=[rng.choice(["Rock", "Jazz", "(13)", "Electronic"])]))
    with_tyer = v == 3 or rng.random() < 0.4
    if with_tyer:
        tags.add(id3.TYER(encoding=enc, text=[str(t["year"])]))
    if v == 4:
        tags.add(id3.TDRC(encoding=enc, text=[str(t["year"])]))
    if comment:
        tags.add(id3.COMM(encoding=enc, lang="eng", desc="", text=[comment]))
    if rng.random() < 0.3:
        tags.add(id3.TXXX(encoding=enc, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.20 dB"]))
    if cover is not None:
        tags.add(id3.APIC(encoding=enc, mime="image/jpeg", type=3, desc="", data=cover))
    out = io.BytesIO()
    tags.save(out, v2_version=v, v23_sep="/")
    return out.getvalue(), v, with_tyer


def fake_jpeg(rng, size):
    # A JPEG's start and end around incompressible bytes: as costly to skip as a real one.
    return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + rng.randbytes(size - 13) + b"\xff\xd9"


def id3v1(t):
    def field(s, n):
        return s.encode("latin-1", "replace")[:n].ljust(n, b"\0")
    return (b"TAG" + field(t["title"], 30) + field(t["artists"][0], 30) + field(t["album"], 30)
            + str(t["year"]).encode() + b"\0" * 30 + b"\x0c")


_bases = {}


def load_bases(paths):
    for name, path in paths.items():
        data = open(path, "rb").read()
        frames = frames_of(data)
        _bases[name] = (data, frames, has_vbr_header(data, frames[0]))


def build_one(job):
    rng = random.Random(job["seed"])
    base = _bases[job["base"]]
    n_frames = int(job["seconds"] * RATE / SPF)
    audio = cut(base, n_frames, rng.randrange(0, max(1, len(base[1]) - n_frames)))
    cover = fake_jpeg(rng, job["cover"]) if job["cover"] else None
    tag, v, with_tyer = make_tag(rng, job, cover)
    os.makedirs(os.path.dirname(job["path"]), exist_ok=True)
    with open(job["path"], "wb") as f:
        f.write(tag)
        f.write(audio)
        if job["id3v1"]:
            f.write(id3v1(job))
    return {"path": job["path"], "base": job["base"], "version": v, "cover": job["cover"],
            "seconds": n_frames * SPF / RATE, "size": len(tag) + len(audio)
            + (128 if job["id3v1"] else 0), "title": job["title"],
            "artist": "\0".join(job["artists"]), "album": job["album"],
            "year": job["year"] if with_tyer else None}


def plan(root, count, rng):
    names = [b[0] for b in BASES]
    weights = [b[3] for b in BASES]
    jobs = []
    artist_no = 0
    while len(jobs) < count:
        artist_no += 1
        japanese = rng.random() < 0.15
        artist = phrase(rng, rng.randint(1, 3), japanese) + " %d" % artist_no
        for album_no in range(rng.randint(1, 3)):
            album = phrase(rng, rng.randint(1, 4), japanese)
            folder = os.path.join(root, artist.replace("/", "_"),
                                  "%s (%d)" % (album, album_no + 1))
            tracks = rng.randint(6, 14)
            for track in range(1, tracks + 1):
                if len(jobs) >= count:
                    break
                title = phrase(rng, rng.randint(1, 5), japanese)
                # Typical songs run three to four minutes; some are short, a few long.
                seconds = min(SECONDS - 5, max(30.0, rng.triangular(30, SECONDS - 5, 210)))
                jobs.append({
                    "path": os.path.join(folder, "%02d - %s.mp3" % (track, title)),
                    "seed": rng.getrandbits(64), "base": rng.choices(names, weights)[0],
                    "seconds": seconds, "title": title, "album": album, "track": track,
                    "tracks": tracks, "year": rng.randint(1960, 2025), "japanese": japanese,
                    "artists": [artist] + ([phrase(rng, 2)] if rng.random() < 0.1 else []),
                    "cover": rng.randint(100_000, 1_000_000) if rng.random() < 1 / 3 else 0,
                    "id3v1": rng.random() < 0.1,
                })
            # Album folders hold other files too, which the scan must pass over.
            os.makedirs(folder, exist_ok=True)
            if rng.random() < 0.4:
                with open(os.path.join(folder, "folder.jpg"), "wb") as f:
                    f.write(fake_jpeg(rng, 20_000))
            if rng.random() < 0.2:
                with open(os.path.join(folder, "notes.txt"), "w") as f:
                    f.write("ripped\n")
    return jobs


def ensure_views(final):
    """Two more trees of hard links to the same files: those whose first frame carries a frame
    count (Xing/Info) and those without, so the benchmark can show each kind's cost."""
    views = os.path.join(final, "views")
    if os.path.exists(os.path.join(views, "done")):
        return
    shutil.rmtree(views, ignore_errors=True)
    manifest = json.load(open(os.path.join(final, "manifest.json"), encoding="utf-8"))
    for e in manifest["files"]:
        view = "uncounted" if e["base"].endswith("_none") else "counted"
        target = os.path.join(views, view, e["path"])
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.link(os.path.join(final, "music", e["path"]), target)
    open(os.path.join(views, "done"), "w").close()


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    count = int(argv[2]) if len(argv) > 2 else 2400
    me = open(__file__, "rb").read()
    stamp = hashlib.sha256(me + str(count).encode()).hexdigest()[:12]
    final = os.path.join(root, "library-" + stamp)
    if os.path.exists(os.path.join(final, "manifest.json")):
        ensure_views(final)
        print(final)
        return 0
    os.makedirs(root, exist_ok=True)
    for old in os.listdir(root):  # libraries of earlier versions of this script
        if old.startswith("library-") or old.startswith("build-"):
            shutil.rmtree(os.path.join(root, old), ignore_errors=True)
    work = tempfile.mkdtemp(prefix="build-", dir=root)
    bases_dir = os.path.join(work, "bases")
    os.makedirs(bases_dir)
    with multiprocessing.Pool(min(len(BASES), os.cpu_count() or 4)) as pool:
        paths = dict(zip([b[0] for b in BASES],
                         pool.starmap(encode_base, [(bases_dir, b) for b in BASES])))
    lib = os.path.join(work, "music")
    jobs = plan(lib, count, random.Random(20261231))
    with multiprocessing.Pool(min(8, os.cpu_count() or 4), load_bases, (paths,)) as pool:
        entries = pool.map(build_one, jobs, chunksize=16)
    shutil.rmtree(bases_dir)
    for e in entries:
        e["path"] = os.path.relpath(e["path"], lib)
    with open(os.path.join(work, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump({"files": entries}, f, ensure_ascii=False)
    os.rename(work, final)
    ensure_views(final)
    print(final)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
