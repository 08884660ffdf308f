const twoDigits = (n: number) => String(n).padStart(2, "0");

/** Player time labels: "m:ss", minutes unbounded; NaN and the infinities give "0:00". */
export function formatTime(seconds: number): string {
  if (!Number.isFinite(seconds)) return "0:00";
  const minutes = Math.floor(seconds / 60);
  const rest = Math.floor(seconds % 60);
  return `${minutes}:${twoDigits(rest)}`;
}

/** A record's whole-second duration as "m:ss"; null gives "-". */
export function formatDuration(seconds: number | null | undefined): string {
  if (seconds == null) return "-";
  return `${Math.floor(seconds / 60)}:${twoDigits(Math.floor(seconds % 60))}`;
}

const SIZE_UNITS = ["B", "KB", "MB", "GB"];

/** Bytes in the largest unit up to GB, two decimals at most, trailing zeros dropped. */
export function formatFileSize(bytes: number): string {
  if (bytes === 0) return "0 B";
  // Larger sizes stay in GB: there is no bigger unit to show.
  let index = Math.floor(Math.log(bytes) / Math.log(1024));
  // Guard the logarithm's rounding at exact powers of 1024.
  if (1024 ** (index + 1) <= bytes) index += 1;
  index = Math.min(index, SIZE_UNITS.length - 1);
  const value = parseFloat((bytes / 1024 ** index).toFixed(2));
  return `${value} ${SIZE_UNITS[index]}`;
}

/** A sample rate in kHz, shortest form: 44100 gives "44.1", null gives "0". */
export function formatKilohertz(sampleRate: number | null | undefined): string {
  return String((sampleRate ?? 0) / 1000);
}

/** A low-pass cut-off: "800Hz" below 1 kHz, else "12.5k". */
export function formatCutoff(hz: number): string {
  return hz < 1000 ? `${hz}Hz` : `${(hz / 1000).toFixed(1)}k`;
}
