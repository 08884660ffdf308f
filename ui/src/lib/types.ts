/** One MP3 file as the folder scan reports it (JSON keys as the host sends them). */
export interface Mp3Metadata {
  path: string;
  filename: string;
  title: string | null;
  artist: string | null;
  album: string | null;
  year: number | null;
  /** whole seconds */
  duration: number | null;
  /** bytes */
  size: number;
  /** true when the file could not be opened for reading */
  is_locked: boolean;
  /** kbit/s */
  bitrate: number | null;
  /** Hz */
  sample_rate: number | null;
}

export type ViewMode = "table" | "grid" | "visualizer";
export type SortField = "filename" | "artist" | "quality";
export type SortOrder = "asc" | "desc";

export type OrganizeRule =
  | "artist_space_song"
  | "song_space_artist"
  | "artist_dash_song"
  | "song_dash_artist"
  | "song_pipe_artist";
