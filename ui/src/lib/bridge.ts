// The page's one way to the host. The host's page script defines window.__BRUMO__
// before this module runs; no component touches that global directly.
import type { Mp3Metadata, OrganizeRule } from "./types";

interface HostBridge {
  invoke(key: string, args?: Record<string, unknown>): Promise<unknown>;
  windowLabel: string;
}

declare global {
  interface Window {
    __BRUMO__?: HostBridge;
  }
}

function host(): HostBridge {
  const bridge = window.__BRUMO__;
  if (!bridge) throw new Error("host bridge is not available");
  return bridge;
}

/** Calls a command; rejects with the host's error value (a text for the own commands). */
export function invoke<T>(key: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return host().invoke(key, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/** The label of the window that shows the page ("main"). */
export function windowLabel(): string {
  return window.__BRUMO__?.windowLabel ?? "main";
}

export const getMp3Metadata = (dirPath: string) => invoke<Mp3Metadata[]>("get_mp3_metadata", { dirPath });

/** A "data:" URL of the first attached picture, or null. */
export const getMp3Artwork = (path: string) => invoke<string | null>("get_mp3_artwork", { path });

/** The whole file as Base64 text. */
export const readAudioFile = (path: string) => invoke<string>("read_audio_file", { path });

export const updateMp3Metadata = (path: string, metadata: Mp3Metadata) =>
  invoke<null>("update_mp3_metadata", { path, metadata });

/** Moves the file into its artist folder; gives the new path. */
export const organizeMp3 = (path: string, rule: OrganizeRule) => invoke<string>("organize_mp3", { path, rule });

export const deleteMp3 = (path: string) => invoke<null>("delete_mp3", { path });

/** Gives the new path. */
export const renameMp3File = (path: string, newName: string) =>
  invoke<string>("rename_mp3_file", { path, newName });

export const logToFile = (msg: string) => invoke<null>("log_to_file", { msg });

/** The folder picker: the chosen path, or null when cancelled. */
export const pickFolder = () =>
  invoke<unknown>("plugin:dialog|open", { options: { directory: true, multiple: false } });

/** Opens the file manager on the file's folder with the file selected. */
export const revealItemInDir = (path: string) => invoke<null>("plugin:opener|reveal_item_in_dir", { paths: [path] });

export const setWindowSize = (width: number, height: number) =>
  invoke<null>("plugin:window|set_size", { label: windowLabel(), value: { Logical: { width, height } } });

/**
 * A native message box that returns at once. Its own failure goes to the console
 * only: a failing message box must never feed the page's rejection handler, which
 * would show another message box.
 */
export function showMessage(message: string): void {
  if (!window.__BRUMO__) {
    window.alert(message);
    return;
  }
  invoke("plugin:dialog|message", { message }).catch((error) => {
    console.error("Message box failed:", error);
  });
}
