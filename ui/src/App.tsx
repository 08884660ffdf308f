import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type SyntheticEvent } from "react";
import AlbumArtGrid from "./components/AlbumArtGrid";
import AppHeader from "./components/AppHeader";
import DetailsPanel from "./components/DetailsPanel";
import FileTable from "./components/FileTable";
import FocusView from "./components/FocusView";
import MetadataEditorDialog from "./components/MetadataEditorDialog";
import PlayerBar from "./components/PlayerBar";
import SettingsDialog from "./components/SettingsDialog";
import Visualizer from "./components/Visualizer";
import {
  deleteMp3,
  getMp3Artwork,
  getMp3Metadata,
  organizeMp3,
  readAudioFile,
  renameMp3File,
  setWindowSize,
  showMessage,
  updateMp3Metadata,
} from "./lib/bridge";
import { applyFilterCutoffs, audioContextConstructor, buildAudioGraph } from "./lib/audioGraph";
import { cssUrl } from "./lib/cssUrl";
import { errorText } from "./lib/errorText";
import { libraryStats as computeLibraryStats } from "./lib/libraryStats";
import { lastPathComponent } from "./lib/path";
import { mediaErrorText, UNSUPPORTED_MEDIA_ALERT } from "./lib/media";
import { metadataRefusal } from "./lib/metadataCheck";
import { filterFiles, nextSort, sortFiles } from "./lib/search";
import { hasFolder, loadSettings, storeSettings, type AppSettings } from "./lib/settings";
import { getTagStatus } from "./lib/tagStatus";
import type { Mp3Metadata, OrganizeRule, SortField, SortOrder, ViewMode } from "./lib/types";
import { useStableCallback } from "./lib/useStableCallback";

export default function App() {
  const [settings, setSettings] = useState<AppSettings>(() => loadSettings());
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [viewMode, setViewMode] = useState<ViewMode>("table");
  const [focusMode, setFocusMode] = useState(false);
  const [showDetails, setShowDetails] = useState(true);
  const [sortField, setSortField] = useState<SortField>("filename");
  const [sortOrder, setSortOrder] = useState<SortOrder>("asc");
  const [files, setFiles] = useState<Mp3Metadata[]>([]);
  const [editingFile, setEditingFile] = useState<Mp3Metadata | null>(null);
  const [selectedFile, setSelectedFile] = useState<Mp3Metadata | null>(null);
  const [artwork, setArtwork] = useState<string | null>(null);
  const [statusMessage, setStatusMessage] = useState("");
  const [searchQuery, setSearchQuery] = useState("");
  const [loopOne, setLoopOne] = useState(false);
  const [isPlaying, setIsPlaying] = useState(false);
  const [currentTime, setCurrentTime] = useState(0);
  const [audioDuration, setAudioDuration] = useState(0);
  const [volume, setVolume] = useState(1);
  const [audioSrc, setAudioSrc] = useState<string | null>(null);
  const [audioData, setAudioData] = useState<string | null>(null);
  // Counts successful loads, so that loading the same file again restarts it even
  // though its source text is unchanged.
  const [loadCount, setLoadCount] = useState(0);
  const [pointA, setPointA] = useState<number | null>(null);
  const [pointB, setPointB] = useState<number | null>(null);
  const [lpfCutoff, setLpfCutoff] = useState(20000);
  const [hpfCutoff, setHpfCutoff] = useState(20);
  const [filterActive, setFilterActive] = useState(false);
  const [audioGraphReady, setAudioGraphReady] = useState(false);

  const audioRef = useRef<HTMLAudioElement | null>(null);
  const playPromiseRef = useRef<Promise<void> | null>(null);
  const audioContextRef = useRef<AudioContext | null>(null);
  const analyserRef = useRef<AnalyserNode | null>(null);
  const sourceNodeRef = useRef<MediaElementAudioSourceNode | null>(null);
  const lowpassRef = useRef<BiquadFilterNode | null>(null);
  const highpassRef = useRef<BiquadFilterNode | null>(null);

  // Sorting is stable and the filter keeps order, so filtering the sorted list gives the
  // same list as sorting the filtered one; the table also needs the sorted whole.
  const sortedFiles = useMemo(() => sortFiles(files, sortField, sortOrder), [files, sortField, sortOrder]);
  const visibleFiles = useMemo(() => filterFiles(sortedFiles, searchQuery), [sortedFiles, searchQuery]);
  const libraryStats = useMemo(() => computeLibraryStats(files), [files]);
  const selectedStatus = getTagStatus(selectedFile);

  // ---- library actions -------------------------------------------------------

  const loadLibrary = useCallback(async (folder: string) => {
    try {
      const list = await getMp3Metadata(folder);
      setFiles(list);
      setStatusMessage(`${list.length} 個のファイルを読み込みました`);
    } catch (error) {
      console.error(error);
      setStatusMessage("ファイルの読み込みに失敗しました");
    }
  }, []);

  const handleOrganize = async (path: string, rule: OrganizeRule) => {
    try {
      await organizeMp3(path, rule);
      setStatusMessage("整理が完了しました");
      if (hasFolder(settings)) void loadLibrary(settings.defaultFolder);
    } catch (error) {
      console.error(error);
      setStatusMessage(`整理失敗: ${errorText(error)}`);
    }
  };

  const handleDelete = async (path: string) => {
    try {
      await deleteMp3(path);
      setStatusMessage("ファイルを削除しました");
      if (selectedFile?.path === path) {
        setAudioSrc(null);
        setSelectedFile(null);
      }
      if (hasFolder(settings)) void loadLibrary(settings.defaultFolder);
    } catch (error) {
      console.error(error);
      setStatusMessage(`削除失敗: ${errorText(error)}`);
    }
  };

  // The file now lives at `to`: the editor, the list and the selection follow it, so that
  // saving again writes the tags there instead of renaming a file that is gone. The name is
  // the one the rename gave, which may differ from the one typed (it adds ".mp3").
  const followRename = (from: string, to: string) => {
    const filename = lastPathComponent(to);
    const moved = <T extends Mp3Metadata | null>(file: T): T =>
      file && file.path === from ? { ...file, path: to, filename } : file;
    setEditingFile(moved);
    setFiles((list) => list.map(moved));
    setSelectedFile(moved);
  };

  const handleSaveMetadata = async (edited: Mp3Metadata) => {
    // A record the tag update would refuse is refused before the rename, which it would follow.
    const refusal = metadataRefusal(edited);
    if (refusal) {
      console.error(refusal);
      setStatusMessage(`更新失敗: ${refusal}`);
      return;
    }
    let target = edited.path;
    let renamed = false;
    try {
      const scanned = files.find((f) => f.path === edited.path);
      if (scanned && scanned.filename !== edited.filename) {
        setStatusMessage("リネーム中...");
        target = await renameMp3File(edited.path, edited.filename);
        renamed = true;
      }
      await updateMp3Metadata(target, edited);
      setStatusMessage("更新が完了しました");
      setEditingFile(null);
      if (hasFolder(settings)) void loadLibrary(settings.defaultFolder);
    } catch (error) {
      console.error(error);
      setStatusMessage(`更新失敗: ${errorText(error)}`);
      if (renamed) followRename(edited.path, target);
    }
  };

  const selectFile = async (file: Mp3Metadata) => {
    setSelectedFile(file);
    try {
      setArtwork(await getMp3Artwork(file.path));
    } catch (error) {
      console.error("Error fetching artwork:", error);
      setArtwork(null);
    }
  };

  // ---- settings ----------------------------------------------------------------

  const saveSettings = (next: AppSettings) => {
    setSettings(next);
    storeSettings(next);
    if (hasFolder(next)) void loadLibrary(next.defaultFolder);
  };

  // ---- playback ------------------------------------------------------------------

  // The graph's context is made at page start, before any gesture. Where the browser wants
  // one first, the context stays suspended and the element, heard only through it, stands
  // still while it claims to play; every start resumes it.
  const resumeAudioGraph = () => {
    const context = audioContextRef.current;
    if (context && context.state === "suspended") {
      context.resume().catch((error) => console.error("Resuming the audio graph failed:", error));
    }
  };

  const playFile = async (file: Mp3Metadata) => {
    console.log("BRUMO: Starting playback for", file.filename);
    if (file.is_locked) {
      setStatusMessage("ファイルがロックされています");
      showMessage("ファイルが他のプログラムによってロックされているため、再生できません。");
      return;
    }
    // Still inside the user's gesture here.
    resumeAudioGraph();
    void selectFile(file);
    setShowDetails(true);
    setStatusMessage("読み込み中...");
    console.log("BRUMO_DEBUG: Invoking read_audio_file for", file.path);
    try {
      const data = await readAudioFile(file.path);
      console.log("BRUMO_DEBUG: Received b64 data, length:", data.length);
      setAudioData(data);
      setPointA(null);
      setPointB(null);
      setAudioSrc(`data:audio/mpeg;base64,${data}`);
      setLoadCount((n) => n + 1);
    } catch (error) {
      console.error("Failed to load the audio file through the native side:", error);
      setStatusMessage(`読み込み失敗: ${String(error)}`);
    }
  };

  const togglePlay = async () => {
    if (audioSrc === null) return;
    resumeAudioGraph();
    const audio = audioRef.current;
    if (!audio) return;
    if (isPlaying) {
      if (playPromiseRef.current) await playPromiseRef.current.catch(() => {});
      audio.pause();
      setIsPlaying(false);
      return;
    }
    try {
      const promise = audio.play();
      playPromiseRef.current = promise;
      await promise;
      setIsPlaying(true);
      playPromiseRef.current = null;
    } catch (error) {
      const e = error as Error;
      if (e?.name !== "AbortError") setStatusMessage(`Error: ${e?.message}`);
      playPromiseRef.current = null;
    }
  };

  const handleTimeUpdate = () => {
    const audio = audioRef.current;
    if (!audio) return;
    const t = audio.currentTime;
    setCurrentTime(t);
    setAudioDuration(audio.duration);
    if (pointA !== null && pointB !== null && t >= pointB) audio.currentTime = pointA;
  };

  const handleSeek = (values: number[]) => {
    const v = values[0];
    const audio = audioRef.current;
    // The element throws on a position that is not a finite number.
    if (!audio || !Number.isFinite(v)) return;
    audio.currentTime = v;
    setCurrentTime(v);
  };

  const handleWaveformSeek = (seconds: number) => {
    // While the element does not know its duration (a new file loading) the waveform
    // gives no position; the element would throw on it.
    if (!Number.isFinite(seconds)) return;
    const audio = audioRef.current;
    if (audio) audio.currentTime = seconds;
    setCurrentTime(seconds);
  };

  const handleVolumeChange = (values: number[]) => {
    const v = values[0];
    setVolume(v);
    if (audioRef.current) audioRef.current.volume = v;
  };

  const handleAudioError = (event: SyntheticEvent<HTMLAudioElement>) => {
    const error = event.currentTarget.error;
    console.error("Audio error:", error);
    const text = mediaErrorText(error);
    if (error?.code === 4) showMessage(UNSUPPORTED_MEDIA_ALERT);
    setStatusMessage(`エラー: ${text}`);
  };

  // ---- A-B repeat ------------------------------------------------------------------

  const markPointA = () => {
    setPointA(currentTime);
    if (pointB !== null && currentTime >= pointB) setPointB(null);
    setStatusMessage("点Aを設定しました");
  };

  const markPointB = () => {
    if (pointA !== null && currentTime <= pointA) {
      showMessage("点Bは点Aより後である必要があります");
      return;
    }
    setPointB(currentTime);
    setStatusMessage("点Bを設定しました");
  };

  const clearABRepeat = () => {
    setPointA(null);
    setPointB(null);
    setStatusMessage("A-Bリピートを解除しました");
  };

  // ---- focus mode ------------------------------------------------------------------

  const toggleFocusMode = async () => {
    const next = !focusMode;
    setFocusMode(next);
    // A refused resize is left to the page's rejection handler.
    await (next ? setWindowSize(500, 800) : setWindowSize(1280, 800));
  };

  const handleSort = (field: SortField) => {
    const next = nextSort({ field: sortField, order: sortOrder }, field);
    setSortField(next.field);
    setSortOrder(next.order);
  };

  // Stable identities for the memoised table rows.
  const onTableEdit = useStableCallback((file: Mp3Metadata) => setEditingFile(file));
  const onTableOrganize = useStableCallback(handleOrganize);
  const onTableDelete = useStableCallback(handleDelete);
  const onTableSelect = useStableCallback(selectFile);
  const onTablePlay = useStableCallback(playFile);
  const onTableSort = useStableCallback(handleSort);

  // ---- effects, in this order -------------------------------------------------------

  // buildAudioGraph: once, when the audio element exists.
  useEffect(() => {
    const audio = audioRef.current;
    const Context = audioContextConstructor();
    if (!audio || audioContextRef.current || !Context) return;
    const graph = buildAudioGraph(audio, Context);
    audioContextRef.current = graph.context;
    analyserRef.current = graph.analyser;
    lowpassRef.current = graph.lowpass;
    highpassRef.current = graph.highpass;
    sourceNodeRef.current = graph.source;
    setAudioGraphReady(true);
  }, []);

  // applyFilterCutoffs
  useEffect(() => {
    const context = audioContextRef.current;
    const lowpass = lowpassRef.current;
    const highpass = highpassRef.current;
    if (!context || !lowpass || !highpass || !audioGraphReady) return;
    applyFilterCutoffs({ context, lowpass, highpass }, filterActive, lpfCutoff, hpfCutoff);
  }, [lpfCutoff, hpfCutoff, filterActive, audioGraphReady]);

  // applyThemeAttributes: before the children's effects, so the canvases read the new
  // theme colour in the same commit.
  useLayoutEffect(() => {
    document.body.setAttribute("data-theme", String(settings.theme));
    document.body.setAttribute("data-bg-mode", String(settings.bgMode));
  }, [settings.theme, settings.bgMode]);

  // searchShortcut
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key === "f") {
        event.preventDefault();
        document.getElementById("search-input")?.focus();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  // suppressContextMenu
  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => event.preventDefault();
    document.addEventListener("contextmenu", onContextMenu);
    return () => document.removeEventListener("contextmenu", onContextMenu);
  }, []);

  // startPlaybackOnSourceChange
  useEffect(() => {
    const audio = audioRef.current;
    if (!audio) return;
    if (audioSrc === null) {
      audio.pause();
      audio.load();
      return;
    }
    console.log("Audio source changed:", audioSrc);
    const start = () => {
      resumeAudioGraph();
      const promise = audio.play();
      playPromiseRef.current = promise;
      promise.then(
        () => {
          setIsPlaying(true);
          setStatusMessage("再生中...");
          playPromiseRef.current = null;
        },
        (error: Error) => {
          if (error?.name !== "AbortError") {
            console.error("Playback failed:", error);
            setStatusMessage(`再生エラー: ${error?.message}`);
          }
          playPromiseRef.current = null;
        },
      );
    };
    const onCanPlay = () => {
      audio.removeEventListener("canplay", onCanPlay);
      start();
    };
    const pending = playPromiseRef.current;
    if (pending) {
      pending.then(
        () => {
          audio.pause();
          audio.addEventListener("canplay", onCanPlay);
          audio.load();
        },
        () => {
          audio.addEventListener("canplay", onCanPlay);
          audio.load();
        },
      );
    } else {
      audio.addEventListener("canplay", onCanPlay);
      audio.load();
    }
    return () => audio.removeEventListener("canplay", onCanPlay);
  }, [audioSrc, loadCount]);

  // initialScan: once, with the settings loaded at start.
  const initialScanDone = useRef(false);
  useEffect(() => {
    if (initialScanDone.current) return;
    initialScanDone.current = true;
    if (hasFolder(settings)) void loadLibrary(settings.defaultFolder);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // refreshSelection: a rescan brings the selected record's new tags.
  useEffect(() => {
    setSelectedFile((current) => {
      if (!current) return current;
      return files.find((f) => f.path === current.path) ?? current;
    });
  }, [files]);

  // ---- layout -------------------------------------------------------------------------

  return (
    <div className="relative flex h-screen flex-col overflow-hidden bg-background text-foreground font-sans selection:bg-primary selection:text-primary-foreground transition-colors duration-500">
      {artwork ? (
        <div
          data-testid="cover-glow"
          className="absolute inset-0 z-0 pointer-events-none opacity-20 scale-110 blur-[100px] transition-all duration-1000 ease-in-out"
          style={{ backgroundImage: cssUrl(artwork), backgroundSize: "cover", backgroundPosition: "center" }}
        />
      ) : null}

      <audio
        ref={audioRef}
        className="hidden"
        src={audioSrc ?? undefined}
        loop={loopOne}
        onTimeUpdate={handleTimeUpdate}
        onLoadedMetadata={handleTimeUpdate}
        onError={handleAudioError}
        onPlay={() => setIsPlaying(true)}
        onPause={() => setIsPlaying(false)}
      />

      <AppHeader
        settings={settings}
        focusMode={focusMode}
        libraryStats={libraryStats}
        searchQuery={searchQuery}
        statusMessage={statusMessage}
        viewMode={viewMode}
        showDetails={showDetails}
        onToggleFocusMode={() => void toggleFocusMode()}
        onLoadLibrary={(folder) => void loadLibrary(folder)}
        onSearchChange={setSearchQuery}
        onViewModeChange={setViewMode}
        onToggleDetails={() => setShowDetails(!showDetails)}
        onOpenSettings={() => setSettingsOpen(true)}
      />

      <main className="flex flex-1 overflow-hidden z-10">
        <div className="flex-1 overflow-hidden p-4">
          {focusMode ? (
            <FocusView file={selectedFile} artwork={artwork} />
          ) : viewMode === "table" ? (
            <FileTable
              files={visibleFiles}
              allFiles={sortedFiles}
              selectedPath={selectedFile?.path ?? null}
              sortField={sortField}
              sortOrder={sortOrder}
              onSort={onTableSort}
              onSelect={onTableSelect}
              onDoubleClick={onTablePlay}
              onEdit={onTableEdit}
              onDelete={onTableDelete}
              onOrganize={onTableOrganize}
            />
          ) : viewMode === "grid" ? (
            <AlbumArtGrid
              files={visibleFiles}
              selectedPath={selectedFile?.path ?? null}
              onSelect={onTableSelect}
              onDoubleClick={onTablePlay}
            />
          ) : viewMode === "visualizer" ? (
            <Visualizer analyserNode={analyserRef.current} theme={String(settings.theme)} />
          ) : null}
        </div>
        {showDetails && !focusMode ? (
          <aside className="w-80 h-full border-l bg-muted/10 backdrop-blur-sm overflow-hidden transition-all duration-300">
            <DetailsPanel file={selectedFile} artwork={artwork} status={selectedStatus} />
          </aside>
        ) : null}
      </main>

      <PlayerBar
        focusMode={focusMode}
        audioData={audioData}
        currentTime={currentTime}
        audioDuration={audioDuration}
        pointA={pointA}
        pointB={pointB}
        waveformOpacity={Number(settings.waveformOpacity)}
        theme={String(settings.theme)}
        isPlaying={isPlaying}
        loopOne={loopOne}
        statusMessage={statusMessage}
        selectedFile={selectedFile}
        selectedStatus={selectedStatus}
        volume={volume}
        filterActive={filterActive}
        lpfCutoff={lpfCutoff}
        hpfCutoff={hpfCutoff}
        onWaveformSeek={handleWaveformSeek}
        onSeek={handleSeek}
        onTogglePlay={() => void togglePlay()}
        onToggleLoop={() => setLoopOne(!loopOne)}
        onMarkPointA={markPointA}
        onMarkPointB={markPointB}
        onClearABRepeat={clearABRepeat}
        onToggleFilter={() => setFilterActive(!filterActive)}
        onLpfChange={(values) => setLpfCutoff(values[0])}
        onHpfChange={(values) => setHpfCutoff(values[0])}
        onVolumeChange={handleVolumeChange}
      />

      {editingFile ? (
        <MetadataEditorDialog
          file={editingFile}
          onSave={handleSaveMetadata}
          onCancel={() => setEditingFile(null)}
          onChange={setEditingFile}
        />
      ) : null}

      {settingsOpen ? (
        <SettingsDialog settings={settings} onSave={saveSettings} onClose={() => setSettingsOpen(false)} />
      ) : null}
    </div>
  );
}
