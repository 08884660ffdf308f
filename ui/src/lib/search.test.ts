import { describe, expect, it } from "vitest";
import { filterFiles, nextSort, sortFiles, visibleFiles } from "./search";
import { record } from "./testRecords";

const names = (files: { filename: string }[]) => files.map((f) => f.filename);

describe("filterFiles", () => {
  const files = [
    record({ filename: "a - b.mp3", title: "Rock", artist: "The Night Owls" }),
    record({ filename: "a-b.mp3", album: "夜の歌", year: 1999 }),
    record({ filename: "ＡＢＣ.mp3", path: "/music/needle/x.mp3" }),
  ];

  it.each([
    ["blank query keeps everything", " \t\u3000 ", ["a - b.mp3", "a-b.mp3", "ＡＢＣ.mp3"]],
    ["case-insensitive over artist", "NIGHT", ["a - b.mp3"]],
    ["inner blanks are part of the needle", " - ", ["a - b.mp3"]],
    ["a trailing blank is not trimmed", "rock ", []],
    ["album is searched", "夜", ["a-b.mp3"]],
    ["year is not searched", "1999", []],
    ["path is not searched", "needle", []],
    ["full-width capitals fold to full-width small letters", "ａｂｃ", ["ＡＢＣ.mp3"]],
    ["half-width does not match full-width", "abc", []],
  ])("%s", (_name, query, expected) => {
    expect(names(filterFiles(files, query))).toEqual(expected);
  });

  it("keeps the record objects and never reorders its input", () => {
    const result = filterFiles(files, "");
    expect(result).not.toBe(files);
    expect(result[0]).toBe(files[0]);
  });
});

describe("sortFiles", () => {
  it("puts records without artist first under asc and last under desc, in scan order", () => {
    const files = [
      record({ filename: "1", artist: "b" }),
      record({ filename: "2", artist: null }),
      record({ filename: "3", artist: "A" }),
      record({ filename: "4", artist: "" }),
    ];
    expect(names(sortFiles(files, "artist", "asc"))).toEqual(["2", "4", "3", "1"]);
    expect(names(sortFiles(files, "artist", "desc"))).toEqual(["1", "3", "2", "4"]);
  });

  it("keeps scan order of equal file names in both directions", () => {
    const files = [
      record({ filename: "Song.mp3", path: "/a/Song.mp3" }),
      record({ filename: "b.mp3" }),
      record({ filename: "song.MP3", path: "/b/song.MP3" }),
    ];
    expect(sortFiles(files, "filename", "asc").map((f) => f.path)).toEqual(["/music/b.mp3", "/a/Song.mp3", "/b/song.MP3"]);
    expect(sortFiles(files, "filename", "desc").map((f) => f.path)).toEqual(["/a/Song.mp3", "/b/song.MP3", "/music/b.mp3"]);
  });

  it("compares by code units, not by locale: digits, Latin, hiragana, katakana, kanji", () => {
    const files = ["漢", "カ", "か", "b", "1", "B"].map((filename) => record({ filename }));
    expect(names(sortFiles(files, "filename", "asc"))).toEqual(["1", "b", "B", "か", "カ", "漢"]);
  });

  it("sorts quality by bitrate, then sample rate, missing values as 0", () => {
    const files = [
      record({ filename: "320/48000", bitrate: 320, sample_rate: 48000 }),
      record({ filename: "none-1" }),
      record({ filename: "256/48000", bitrate: 256, sample_rate: 48000 }),
      record({ filename: "320/44100", bitrate: 320, sample_rate: 44100 }),
      record({ filename: "none-2", bitrate: 0 }),
    ];
    expect(names(sortFiles(files, "quality", "asc"))).toEqual([
      "none-1",
      "none-2",
      "256/48000",
      "320/44100",
      "320/48000",
    ]);
    expect(names(sortFiles(files, "quality", "desc"))).toEqual([
      "320/48000",
      "320/44100",
      "256/48000",
      "none-1",
      "none-2",
    ]);
  });

  it("is stable on a large list with many ties", () => {
    const files = Array.from({ length: 5000 }, (_, i) => record({ filename: `f${i % 7}`, path: `/p/${i}` }));
    const sorted = sortFiles(files, "filename", "desc");
    for (let i = 1; i < sorted.length; i++) {
      const [a, b] = [sorted[i - 1], sorted[i]];
      if (a.filename === b.filename) expect(Number(a.path.slice(3))).toBeLessThan(Number(b.path.slice(3)));
    }
  });
});

describe("visibleFiles", () => {
  it("filters and then sorts, leaving the input in scan order", () => {
    const files = [record({ filename: "c" }), record({ filename: "a" }), record({ filename: "b x" })];
    expect(names(visibleFiles(files, "", "filename", "desc"))).toEqual(["c", "b x", "a"]);
    expect(names(visibleFiles(files, " ", "filename", "asc"))).toEqual(["a", "b x", "c"]);
    expect(names(files)).toEqual(["c", "a", "b x"]);
  });
});

describe("filtering the sorted list", () => {
  it("gives the same rows in the same order as sorting the filtered list", () => {
    const files = Array.from({ length: 300 }, (_, i) =>
      record({
        filename: `${"abcAB"[i % 5]}${i % 13}.mp3`,
        path: `/p/${i}`,
        artist: i % 4 ? `Art ${i % 9}` : null,
        bitrate: [128, 320, null, 192][i % 4],
        sample_rate: i % 2 ? 44100 : 48000,
      }),
    );
    for (const field of ["filename", "artist", "quality"] as const) {
      for (const order of ["asc", "desc"] as const) {
        for (const query of ["", "a", "art 3", "B1"]) {
          expect(filterFiles(sortFiles(files, field, order), query)).toEqual(visibleFiles(files, query, field, order));
        }
      }
    }
  });
});

describe("nextSort", () => {
  it.each([
    [{ field: "filename", order: "asc" }, "filename", { field: "filename", order: "desc" }],
    [{ field: "filename", order: "desc" }, "filename", { field: "filename", order: "asc" }],
    [{ field: "filename", order: "desc" }, "artist", { field: "artist", order: "asc" }],
    [{ field: "artist", order: "asc" }, "quality", { field: "quality", order: "asc" }],
  ] as const)("%o clicked on %s gives %o", (current, clicked, expected) => {
    expect(nextSort(current, clicked)).toEqual(expected);
  });
});
