export const SETTINGS_KEY = "brumo-settings";

/** The user's settings; stored whole, keys of other versions carried along. */
export interface AppSettings {
  defaultFolder: string | null;
  theme: string;
  bgMode: string;
  waveformOpacity: number;
  [extra: string]: unknown;
}

export const DEFAULT_SETTINGS: AppSettings = {
  defaultFolder: null,
  theme: "zinc",
  bgMode: "light",
  waveformOpacity: 0.5,
};

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Reads the stored settings over a fresh copy of the defaults. Stored values are
 * used unchanged; a stored value that is not an object adds nothing.
 */
export function loadSettings(storage: Pick<Storage, "getItem"> = window.localStorage): AppSettings {
  try {
    const text = storage.getItem(SETTINGS_KEY);
    if (text === null) return { ...DEFAULT_SETTINGS };
    const stored: unknown = JSON.parse(text);
    return isRecord(stored) ? { ...DEFAULT_SETTINGS, ...stored } : { ...DEFAULT_SETTINGS };
  } catch (error) {
    console.error("Failed to parse settings:", error);
    return { ...DEFAULT_SETTINGS };
  }
}

/** Writes the whole record; a storage failure is left to the caller. */
export function storeSettings(settings: AppSettings, storage: Pick<Storage, "setItem"> = window.localStorage): void {
  storage.setItem(SETTINGS_KEY, JSON.stringify(settings));
}

/**
 * A folder counts as set when it is a text that is not empty. Stored values are kept as
 * they are; one that is no text (a record written by hand) counts as no folder, so that
 * the page neither draws it nor scans it.
 */
export function hasFolder(settings: AppSettings): settings is AppSettings & { defaultFolder: string } {
  return typeof settings.defaultFolder === "string" && settings.defaultFolder !== "";
}
