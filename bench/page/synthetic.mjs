// Synthetic scan results for the page benchmark: a realistic mix of tagged and untagged
// records, Latin and Japanese names, nested artist and album folders, stable across runs.

const ARTISTS = ["The Night Owls", "Alpha", "ベータ", "宇多田", "Café Tacvba", "DJ Kōji", "Sigur Rós", "Nils Frahm"];
const WORDS = ["Song", "夜", "Light", "風", "Rain", "Blue", "月", "Dream", "Road", "桜", "Fire", "Echo"];

// A small deterministic generator, so every run measures the same library.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

export function syntheticRecords(count, seed = 7) {
  const r = rng(seed);
  const pick = (list) => list[Math.floor(r() * list.length)];
  const records = [];
  for (let i = 0; i < count; i++) {
    const artist = pick(ARTISTS);
    const title = `${pick(WORDS)} ${pick(WORDS)} ${i}`;
    const tagged = r() > 0.2;
    const filename = tagged ? `${artist} - ${title}.mp3` : `track_${String(i).padStart(5, "0")}.mp3`;
    const album = `${pick(WORDS)} Album ${i % 97}`;
    const bitrate = [128, 192, 256, 320, null][Math.floor(r() * 5)];
    records.push({
      path: `/music/${artist}/${album}/${filename}`,
      filename,
      title: tagged ? title : null,
      artist: tagged ? artist : null,
      album: tagged ? album : null,
      year: tagged ? 1970 + (i % 55) : null,
      duration: 30 + Math.floor(r() * 270),
      size: 500_000 + Math.floor(r() * 12_000_000),
      is_locked: false,
      bitrate,
      sample_rate: bitrate ? pick([44100, 48000]) : null,
    });
  }
  return records;
}

/** The rows the page must show for a search text (the page's own filter rule). */
export function expectedMatches(records, query) {
  if (query.trim() === "") return records.length;
  const needle = query.toLowerCase();
  return records.filter((f) =>
    [f.filename, f.title, f.artist, f.album].some((v) => (v ?? "").toLowerCase().includes(needle)),
  ).length;
}

/**
 * The paths of the first and last rows for a search text and a sort (the page's own rules:
 * lower-cased keys, a missing artist as the empty text, ties in scan order).
 */
export function expectedRows(records, query, field = "filename", order = "asc") {
  const needle = query.toLowerCase();
  const kept =
    query.trim() === ""
      ? records.slice()
      : records.filter((f) =>
          [f.filename, f.title, f.artist, f.album].some((v) => (v ?? "").toLowerCase().includes(needle)),
        );
  const key = (f) => (field === "artist" ? (f.artist ?? "") : f.filename).toLowerCase();
  const direction = order === "desc" ? -1 : 1;
  const keyed = kept.map((f, i) => ({ f, i, k: key(f) }));
  keyed.sort((a, b) => (a.k < b.k ? -direction : a.k > b.k ? direction : a.i - b.i));
  return {
    query,
    count: keyed.length,
    first: keyed[0]?.f.path ?? null,
    last: keyed[keyed.length - 1]?.f.path ?? null,
  };
}

/**
 * The files of a real library with these records (for make_library.py): each record's path
 * below the library's music folder and its tags; `coverBytes` > 0 gives every file a cover.
 */
export function librarySpec(records, coverBytes = 0) {
  return {
    coverBytes,
    files: records.map((r) => ({
      path: r.path.replace(/^\/music\//, ""),
      title: r.title,
      artist: r.artist,
      album: r.album,
      year: r.year,
      bitrate: r.bitrate,
    })),
  };
}
