#!/usr/bin/python3
"""Peer side of the interoperability tests: makes real MP3 files with lame, ffmpeg and sox,
tags them with mid3v2, mutagen, eyeD3 and id3v2, and reads files back with those peers.

Run with Debian's /usr/bin/python3 (python3-mutagen and eyed3 live there).

  peer_tool.py make-fixtures ROOT   build the fixture set once under ROOT, print its folder
  peer_tool.py inspect FILE...      JSON per file: frames (mutagen, no translation), the
                                    four edited texts as mutagen reads them, PCM hash (ffmpeg)
  peer_tool.py peers-read FILE...   JSON per file: title/artist/album/year as eyeD3 and
                                    id3v2 read them
"""

import base64
import concurrent.futures
import fcntl
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

import mutagen
import mutagen.id3 as id3

# --- helpers ---------------------------------------------------------------------------------


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def tool_versions():
    out = []
    for args in (["lame", "--version"], ["ffmpeg", "-version"], ["eyeD3", "--version"],
                 ["id3v2", "--version"], ["sox", "--version"]):
        try:
            r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            out.append(r.stdout.decode("utf-8", "replace").splitlines()[0] if r.stdout else "")
        except FileNotFoundError:
            out.append(args[0] + " missing")
    out.append("mutagen " + mutagen.version_string)
    return out


def id3v2_tag_length(data):
    """Bytes of a leading ID3v2 tag (header, body, footer); 0 when none."""
    if len(data) < 10 or data[:3] != b"ID3":
        return 0
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    footer = 10 if data[5] & 0x10 else 0
    return 10 + size + footer


# ISO/IEC 11172-3 and 13818-3 Layer III bit rates (kbit/s) and sampling frequencies (Hz).
L3_BITRATES_V1 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, None]
L3_BITRATES_V2 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, None]
SAMPLE_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def first_frame_header(path):
    """Bit rate and sampling frequency written in the first frame header after the tag.

    An oracle of our own for the one value ffprobe does not report: for a VBR file ffprobe gives
    the Xing average, not the bit rate field of the first (Xing) frame."""
    with open(path, "rb") as f:
        data = f.read(1 << 20)
    pos = id3v2_tag_length(data)
    while pos < len(data) and data[pos] == 0:
        pos += 1
    b = data[pos:pos + 4]
    if len(b) < 4 or b[0] != 0xFF or (b[1] & 0xE0) != 0xE0:
        return None
    version = (b[1] >> 3) & 3
    layer = (b[1] >> 1) & 3
    if layer != 1 or version == 1:  # Layer III only; version 01 is reserved
        return None
    table = L3_BITRATES_V1 if version == 3 else L3_BITRATES_V2
    return {"bitrate": table[b[2] >> 4], "sample_rate": SAMPLE_RATES[version][(b[2] >> 2) & 3]}


def ffprobe(path):
    r = run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
             "stream=bit_rate,sample_rate:format=duration", "-of", "json", path])
    j = json.loads(r.stdout)
    s = j["streams"][0]
    return {"bit_rate": int(s["bit_rate"]), "sample_rate": int(s["sample_rate"]),
            "duration": float(j["format"]["duration"])}


def pcm_sha256(path):
    r = run(["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:a:0", "-f", "s16le",
             "-acodec", "pcm_s16le", "-"])
    return hashlib.sha256(r.stdout).hexdigest()


def year_of(tags):
    """What a TYER-only reader must report: the first TYER text with leading zeros dropped."""
    f = tags.get("TYER") if tags is not None else None
    if f is None or not f.text:
        return None
    t = str(f.text[0]).lstrip("0")
    try:
        v = int(t, 10) if t and t.strip() == t and "_" not in t else None
    except ValueError:
        return None
    return v if v is not None and -2**31 <= v < 2**31 else None


# --- fixtures --------------------------------------------------------------------------------

# Encoded bases: (name, encoder, sampling rate, channels, seconds, VBR header kind)
BASES = [
    # lame CBR writes an "Info" header into its first frame
    ("lame_cbr", ["lame", "--quiet", "--noreplaygain", "-b", "192"], 44100, 2, 7.3, "info"),
    # lame VBR writes a "Xing" header with the frame count
    ("lame_vbr", ["lame", "--quiet", "-V", "2"], 48000, 2, 12.6, "xing"),
    # ffmpeg's libmp3lame without any VBR header, MPEG-2 (22.05 kHz, 576 samples a frame), mono
    ("ffmpeg_nox", ["ffmpeg-nox", "64k"], 22050, 1, 9.9, "none"),
]


def make_base(work, name, encoder, rate, channels, seconds):
    wav = os.path.join(work, name + ".wav")
    # A sweep over pink noise: enough spectral content that VBR frames really vary in size.
    run(["sox", "-R", "-n", "-r", str(rate), "-c", str(channels), "-b", "16", wav, "synth",
         str(seconds), "sine", "200-4000", "pinknoise", "vol", "0.4"])
    out = os.path.join(work, name + ".mp3")
    if encoder[0] == "lame":
        run(encoder + [wav, out])
    else:
        run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-i", wav, "-c:a", "libmp3lame",
             "-b:a", encoder[1], "-write_xing", "0", "-id3v2_version", "0", "-map_metadata",
             "-1", out])
    os.remove(wav)
    return out


# Taggings: (name, version, texts, how). Texts are what we ask the tool to write; "artists"
# are the values the reader must join with U+0000.
JA_TITLE = "夜明けのメロディー"
JA_ARTIST = "山田花子"
JA_ALBUM = "青い空/白い雲"


def tag_mid3v2_v24(path, cover_png):
    # mid3v2 writes v2.4 only, UTF-8 texts; repeated -a gives one TPE1 with two values
    run(["mid3v2", "-t", JA_TITLE, "-a", "Artist One", "-a", JA_ARTIST, "-A", JA_ALBUM,
         "--TYER", "2001", "-y", "2001-05-06", "-g", "Jazz", "-T", "3/12",
         "-c", "note:ライナーノーツ:jpn", "--TXXX", "mood:calm",
         "-p", cover_png + ":表紙:3:image/png", path])
    return {"title": JA_TITLE, "artist": "Artist One\0" + JA_ARTIST, "album": JA_ALBUM,
            "cover": ("image/png", cover_png)}


def tag_mid3v2_tdrc_only(path, cover_png):
    # the usual v2.4 date frame only: no TYER, so no year for the scan
    run(["mid3v2", "-t", "Plain Title", "-a", "AC/DC", "-A", "Live", "-y", "2010", path])
    return {"title": "Plain Title", "artist": "AC/DC", "album": "Live", "cover": None}


def mutagen_v23(path, encoding, title, artists, album, year, cover):
    tags = id3.ID3()
    tags.add(id3.TIT2(encoding=encoding, text=[title]))
    tags.add(id3.TPE1(encoding=encoding, text=artists))
    tags.add(id3.TALB(encoding=encoding, text=[album]))
    tags.add(id3.TYER(encoding=encoding, text=[year]))
    tags.add(id3.TCON(encoding=encoding, text=["(8)"]))
    tags.add(id3.COMM(encoding=encoding, lang="eng", desc="", text=["a comment"]))
    tags.add(id3.TXXX(encoding=encoding, desc="Source", text=["peer fixture"]))
    tags.add(id3.PRIV(owner="brumo.test", data=b"\x00\x01\x02binary"))
    if cover:
        with open(cover[1], "rb") as f:
            tags.add(id3.APIC(encoding=encoding, mime=cover[0], type=3, desc="cover",
                              data=f.read()))
    # v2.3 joins several values of one frame with "/"
    tags.save(path, v2_version=3, v23_sep="/")


def tag_mutagen_v23_utf16(path, cover_jpg):
    mutagen_v23(path, id3.Encoding.UTF16, JA_TITLE, ["First", JA_ARTIST], JA_ALBUM, "1987",
                ("image/jpeg", cover_jpg))
    return {"title": JA_TITLE, "artist": "First\0" + JA_ARTIST, "album": JA_ALBUM,
            "cover": ("image/jpeg", cover_jpg)}


def tag_mutagen_v23_latin1(path, cover_jpg):
    mutagen_v23(path, id3.Encoding.LATIN1, "Café Müller", ["Pina", "Bausch"], "Ça et là",
                "0042", None)
    return {"title": "Café Müller", "artist": "Pina\0Bausch", "album": "Ça et là", "cover": None}


def eyed3_tag(path, version, encoding, title, artist, album, year_args, cover_jpg):
    args = ["eyeD3", "--no-config", "-Q", "--no-color", version, "--encoding", encoding,
            "-t", title, "-a", artist, "-A", album, "-c", "eyeD3 comment", "-G", "Rock",
            "-n", "5", "-N", "9", "--user-text-frame", "Label:Indie"]
    args += year_args
    if cover_jpg:
        args += ["--add-image", cover_jpg + ":FRONT_COVER:front"]
    run(args + [path])


def tag_eyed3_v23_latin1(path, cover_jpg):
    eyed3_tag(path, "--to-v2.3", "latin1", "Tïtle Ünïcode", "Art A/Art B", "Albüm",
              ["--text-frame", "TYER:1999"], cover_jpg)
    return {"title": "Tïtle Ünïcode", "artist": "Art A\0Art B", "album": "Albüm",
            "cover": ("image/jpeg", cover_jpg)}


def tag_eyed3_v23_utf16(path, cover_jpg):
    eyed3_tag(path, "--to-v2.3", "utf16", JA_TITLE, JA_ARTIST, JA_ALBUM,
              ["--text-frame", "TYER:2004"], None)
    return {"title": JA_TITLE, "artist": JA_ARTIST, "album": JA_ALBUM, "cover": None}


def tag_eyed3_v24_utf8(path, cover_jpg):
    # v2.4: "/" is no separator; eyeD3 turns TYER into TDRC there, so no year
    eyed3_tag(path, "--to-v2.4", "utf8", JA_TITLE, "AC/DC", JA_ALBUM,
              ["--text-frame", "TYER:2012"], cover_jpg)
    return {"title": JA_TITLE, "artist": "AC/DC", "album": JA_ALBUM,
            "cover": ("image/jpeg", cover_jpg)}


def tag_eyed3_v24_utf16be(path, cover_jpg):
    # eyeD3 puts -Y into TDRL in v2.4: no TYER, no year
    eyed3_tag(path, "--to-v2.4", "utf16-be", "Grüße aus 東京", JA_ARTIST, "Ünïcode BE",
              ["-Y", "2015"], None)
    return {"title": "Grüße aus 東京", "artist": JA_ARTIST, "album": "Ünïcode BE", "cover": None}


def tag_id3v2_latin1(path, cover_jpg):
    # id3lib writes v2.3 with Latin-1 when the text fits, and an ID3v1 tag at the end too
    run(["id3v2", "-t", "Tïtle", "-a", "Röck/Pöp", "-A", "Albüm/Two", "-y", "1975",
         "-c", "desc:a comment:eng", "-g", "17", "-T", "2/10", "--TXXX", "foo:bar", path])
    return {"title": "Tïtle", "artist": "Röck\0Pöp", "album": "Albüm/Two", "cover": None}


def tag_id3v2_japanese(path, cover_jpg):
    # id3lib falls back to UTF-16 for text outside Latin-1
    run(["id3v2", "-2", "-t", JA_TITLE, "-a", JA_ARTIST, "-A", JA_ALBUM, "-y", "2020", path])
    return {"title": JA_TITLE, "artist": JA_ARTIST, "album": JA_ALBUM, "cover": None}


TAGGINGS = [
    ("mid3v2_v24", "2.4", tag_mid3v2_v24),
    ("mid3v2_v24_tdrc", "2.4", tag_mid3v2_tdrc_only),
    ("mutagen_v23_utf16", "2.3", tag_mutagen_v23_utf16),
    ("mutagen_v23_latin1", "2.3", tag_mutagen_v23_latin1),
    ("eyed3_v23_latin1", "2.3", tag_eyed3_v23_latin1),
    ("eyed3_v23_utf16", "2.3", tag_eyed3_v23_utf16),
    ("eyed3_v24_utf8", "2.4", tag_eyed3_v24_utf8),
    ("eyed3_v24_utf16be", "2.4", tag_eyed3_v24_utf16be),
    ("id3v2_v23_latin1", "2.3", tag_id3v2_latin1),
    ("id3v2_v23_japanese", "2.3", tag_id3v2_japanese),
]


def make_covers(work):
    jpg = os.path.join(work, "cover.jpg")
    png = os.path.join(work, "cover.png")
    run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
         "testsrc=size=160x120:rate=1", "-frames:v", "1", jpg])
    run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
         "testsrc2=size=64x64:rate=1", "-frames:v", "1", png])
    return jpg, png


def make_one(work, base_name, base_path, header, tagging):
    name, version, fn = tagging
    out = os.path.join(work, "files", "%s__%s.mp3" % (base_name, name))
    shutil.copyfile(base_path, out)
    jpg, png = os.path.join(work, "cover.jpg"), os.path.join(work, "cover.png")
    texts = fn(out, png if name.startswith("mid3v2") else jpg)
    tags = id3.ID3(out, translate=False, load_v1=False)
    assert tags.version[1] == int(version[2]), (out, tags.version)
    cover = None
    if texts["cover"]:
        with open(texts["cover"][1], "rb") as f:
            cover = {"mime": texts["cover"][0], "base64": base64.b64encode(f.read()).decode()}
    entry = {
        "file": os.path.basename(out), "base": base_name, "tagger": name, "version": version,
        "header": header, "title": texts["title"], "artist": texts["artist"],
        "album": texts["album"], "year": year_of(tags), "cover": cover,
        "ffprobe": ffprobe(out), "first_frame": first_frame_header(out),
        "size": os.path.getsize(out),
    }
    # The fixture must hold what we asked for: mutagen (translate off) is the cross-check.
    for fid, key in (("TIT2", "title"), ("TPE1", "artist"), ("TALB", "album")):
        f = tags.get(fid)
        got = "\0".join(str(t) for t in f.text) if f is not None else None
        if version == "2.3" and fid == "TPE1" and got is not None:
            got = got.replace("/", "\0")
        assert got == entry[key], (out, fid, got, entry[key])
    return entry


def make_fixtures(root):
    os.makedirs(root, exist_ok=True)
    me = open(__file__, "rb").read()
    stamp = hashlib.sha256(me + "\n".join(tool_versions()).encode()).hexdigest()[:16]
    final = os.path.join(root, stamp)
    if os.path.exists(os.path.join(final, "manifest.json")):
        return final
    with open(os.path.join(root, ".lock"), "w") as lock:
        # Test processes start in parallel; the first builds, the others wait for it.
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(final, "manifest.json")):
            return final
        work = tempfile.mkdtemp(prefix="build-", dir=root)
        os.makedirs(os.path.join(work, "files"))
        make_covers(work)
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            bases = list(pool.map(lambda b: (b, make_base(work, b[0], b[1], b[2], b[3], b[4])),
                                  BASES))
            jobs = [pool.submit(make_one, work, b[0], p, b[5], t) for b, p in bases for t in TAGGINGS]
            entries = [j.result() for j in jobs]
        for b, p in bases:
            os.remove(p)
        with open(os.path.join(work, "manifest.json"), "w", encoding="utf-8") as f:
            json.dump({"tools": tool_versions(), "files": entries}, f, ensure_ascii=False,
                      indent=1)
        if os.path.exists(final):
            shutil.rmtree(final)
        os.rename(work, final)
        # Sets of earlier versions of this script or the tools are of no further use.
        for old in os.listdir(root):
            if old not in (stamp, ".lock"):
                shutil.rmtree(os.path.join(root, old), ignore_errors=True)
        return final


# --- reading back ----------------------------------------------------------------------------


def frame_record(frame):
    """One frame as a comparable value: its key, class and a digest of its decoded fields."""
    r = repr(frame)
    return {"key": frame.HashKey, "id": frame.FrameID,
            "digest": hashlib.sha256(r.encode("utf-8", "surrogatepass")).hexdigest()[:20],
            "repr": r if len(r) < 200 else r[:200] + "..."}


def inspect(paths):
    # The decodes dominate and run one ffmpeg each: a few at a time.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        pcm = dict(zip(paths, pool.map(pcm_sha256, paths)))
    # load_v1 off: mutagen would otherwise merge an ID3v1 tag into the frames it lists.
    out = {}
    for p in paths:
        e = {"pcm_sha256": pcm[p]}
        try:
            tags = id3.ID3(p, translate=False, load_v1=False)
            e["version"] = "2.%d" % tags.version[1]
            e["frames"] = [frame_record(f) for f in tags.values()]
            for fid in ("TIT2", "TPE1", "TALB", "TYER"):
                f = tags.get(fid)
                e[fid] = [str(t) for t in f.text] if f is not None else None
        except id3.ID3NoHeaderError:
            e["version"] = None
            e["frames"] = []
        out[p] = e
    return out


def read_id3v2_tool(path):
    """The id3v2 (id3lib) tool's reading of the v2 tag; None when it finds none."""
    r = subprocess.run(["id3v2", "-R", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    text = r.stdout.decode("utf-8", "replace")
    if "No ID3v2 tag" in text or "No ID3 tag" in text:
        return None
    vals = {}
    for line in text.splitlines():
        if ": " in line and len(line) > 5 and line[4] == ":":
            vals.setdefault(line[:4], line[6:])
    return {"title": vals.get("TIT2"), "artist": vals.get("TPE1"), "album": vals.get("TALB"),
            "year": vals.get("TYER")}


def peers_read(paths):
    import eyed3
    import logging
    logging.getLogger("eyed3").setLevel(logging.ERROR)
    out = {}
    for p in paths:
        e = {}
        af = eyed3.load(p)
        t = af.tag if af is not None else None
        if t is None:
            e["eyed3"] = None
        else:
            tyer = t.frame_set.get(b"TYER")
            e["eyed3"] = {
                "version": "%d.%d" % t.version[:2], "title": t.title, "artist": t.artist,
                "album": t.album,
                "year": tyer[0].text if tyer else None,
                "images": len(t.images),
            }
        e["id3v2"] = read_id3v2_tool(p)
        out[p] = e
    return out


def main(argv):
    if len(argv) >= 3 and argv[1] == "make-fixtures":
        print(make_fixtures(argv[2]))
    elif len(argv) >= 2 and argv[1] == "inspect":
        json.dump(inspect(argv[2:]), sys.stdout, ensure_ascii=False)
    elif len(argv) >= 2 and argv[1] == "peers-read":
        json.dump(peers_read(argv[2:]), sys.stdout, ensure_ascii=False)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
