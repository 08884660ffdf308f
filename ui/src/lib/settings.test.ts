import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS, hasFolder, loadSettings, SETTINGS_KEY, storeSettings } from "./settings";

const storageWith = (text: string | null) => ({ getItem: (key: string) => (key === SETTINGS_KEY ? text : null) });

describe("loadSettings", () => {
  afterEach(() => vi.restoreAllMocks());

  it("gives the defaults when nothing is stored", () => {
    expect(loadSettings(storageWith(null))).toEqual({
      defaultFolder: null,
      theme: "zinc",
      bgMode: "light",
      waveformOpacity: 0.5,
    });
  });

  it("fills missing keys from the defaults and keeps extra keys", () => {
    const loaded = loadSettings(storageWith('{"defaultFolder":"/m","mine":[1]}'));
    expect(loaded).toEqual({ ...DEFAULT_SETTINGS, defaultFolder: "/m", mine: [1] });
    expect(JSON.stringify(loaded)).toBe(
      '{"defaultFolder":"/m","theme":"zinc","bgMode":"light","waveformOpacity":0.5,"mine":[1]}',
    );
  });

  it("uses stored values unchecked", () => {
    expect(loadSettings(storageWith('{"theme":"teal","waveformOpacity":7}'))).toMatchObject({
      theme: "teal",
      waveformOpacity: 7,
    });
  });

  it.each(["null", "5", '"text"', "[1,2]", "true"])("adds nothing for the stored value %s", (text) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(loadSettings(storageWith(text))).toEqual(DEFAULT_SETTINGS);
    expect(error).not.toHaveBeenCalled();
  });

  it("reports text that is not JSON and falls back to fresh defaults", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const loaded = loadSettings(storageWith("{not json"));
    expect(loaded).toEqual(DEFAULT_SETTINGS);
    expect(loaded).not.toBe(DEFAULT_SETTINGS);
    expect(error).toHaveBeenCalledTimes(1);
    expect(error.mock.calls[0][0]).toBe("Failed to parse settings:");
  });

  it("reports a storage that throws", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
    };
    expect(loadSettings(broken)).toEqual(DEFAULT_SETTINGS);
    expect(error).toHaveBeenCalledWith("Failed to parse settings:", expect.any(Error));
  });
});

describe("storeSettings", () => {
  it("writes the whole record as compact JSON in its own key order", () => {
    const written: Record<string, string> = {};
    storeSettings(
      { bgMode: "dark", defaultFolder: "/m", theme: "rose", waveformOpacity: 0.25, extra: 1 },
      { setItem: (k, v) => (written[k] = v) },
    );
    expect(written[SETTINGS_KEY]).toBe('{"bgMode":"dark","defaultFolder":"/m","theme":"rose","waveformOpacity":0.25,"extra":1}');
  });
});

describe("hasFolder", () => {
  it.each([
    [null, false],
    ["", false],
    ["/music", true],
    // Values a hand-written record may hold: kept in the record, never taken for a folder.
    [{ x: 1 }, false],
    [5, false],
    [["/music"], false],
    [true, false],
  ])("%o counts as a folder: %s", (defaultFolder, set) => {
    const settings = loadSettings(storageWith(JSON.stringify({ defaultFolder })));
    expect(settings.defaultFolder).toEqual(defaultFolder);
    expect(hasFolder(settings)).toBe(set);
  });
});
