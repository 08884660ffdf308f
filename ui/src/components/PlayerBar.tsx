import { Pause, Play, Repeat, Volume2 } from "lucide-react";
import FilterPanel from "@/components/FilterPanel";
import { Button } from "@/components/ui/button";
import { Slider } from "@/components/ui/slider";
import Waveform from "@/components/Waveform";
import { formatTime } from "@/lib/format";
import { playBlockedBy } from "@/lib/media";
import type { TagStatus } from "@/lib/tagStatus";
import type { Mp3Metadata } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

interface PlayerBarProps {
  focusMode: boolean;
  audioData: string | null;
  currentTime: number;
  audioDuration: number;
  pointA: number | null;
  pointB: number | null;
  waveformOpacity: number;
  theme: string;
  isPlaying: boolean;
  loopOne: boolean;
  statusMessage: string;
  selectedFile: Mp3Metadata | null;
  selectedStatus: TagStatus | null;
  volume: number;
  filterActive: boolean;
  lpfCutoff: number;
  hpfCutoff: number;
  onWaveformSeek: (seconds: number) => void;
  onSeek: (values: number[]) => void;
  onTogglePlay: () => void;
  onToggleLoop: () => void;
  onMarkPointA: () => void;
  onMarkPointB: () => void;
  onClearABRepeat: () => void;
  onToggleFilter: () => void;
  onLpfChange: (values: number[]) => void;
  onHpfChange: (values: number[]) => void;
  onVolumeChange: (values: number[]) => void;
}

export default function PlayerBar(props: PlayerBarProps) {
  const { focusMode, selectedFile, selectedStatus, audioDuration } = props;
  // Before the element knows the duration (NaN), or for one without an end, the range is 0 to 0.
  const seekMax = Number.isFinite(audioDuration) && audioDuration > 0 ? audioDuration : 0;
  const abButton = "h-7 text-[10px] px-2";
  return (
    <footer
      className={joinClassNames(
        "h-44 shrink-0 border-t bg-background/95 backdrop-blur flex flex-col justify-center gap-1 z-30",
        focusMode ? "px-6" : "px-10",
      )}
    >
      <div className="flex flex-col gap-0.5 pt-2 w-full">
        <div className="w-full h-14">
          <Waveform
            b64Data={props.audioData}
            currentTime={props.currentTime}
            duration={audioDuration}
            onSeek={props.onWaveformSeek}
            aPoint={props.pointA}
            bPoint={props.pointB}
            opacity={props.waveformOpacity}
            theme={props.theme}
          />
        </div>
        <div className="flex items-center w-full h-4">
          <Slider
            data-testid="seek-slider"
            min={0}
            max={seekMax}
            step={0.1}
            value={[props.currentTime]}
            onValueChange={props.onSeek}
            className="w-full relative z-10"
          />
        </div>
        <div className="flex justify-between px-0.5 text-[9px] font-mono text-muted-foreground/70">
          <span data-testid="time-current">{formatTime(props.currentTime)}</span>
          <span data-testid="time-duration">{formatTime(audioDuration)}</span>
        </div>
      </div>

      <div className="flex items-center justify-between gap-4 overflow-hidden">
        <div className={joinClassNames("flex items-center gap-4 min-w-0", focusMode ? "flex-1" : "min-w-[300px]")}>
          <div className="flex items-center gap-2 shrink-0">
            <Button
              size="icon"
              className="h-10 w-10 rounded-full shadow-lg"
              disabled={playBlockedBy(props.statusMessage)}
              aria-label="play/pause"
              onClick={props.onTogglePlay}
            >
              {props.isPlaying ? <Pause className="h-5 w-5" /> : <Play className="h-5 w-5 ml-0.5" />}
            </Button>
            <Button
              size="icon"
              variant={props.loopOne ? "secondary" : "ghost"}
              title="1曲ループ"
              className={
                props.loopOne
                  ? "text-primary bg-primary/10 border-primary/20 shrink-0"
                  : "text-muted-foreground shrink-0"
              }
              onClick={props.onToggleLoop}
            >
              <Repeat className="h-4 w-4" />
            </Button>
          </div>
          {!focusMode ? (
            <div className="flex items-center gap-1 border rounded-lg p-1 bg-muted/20 ml-2 shrink-0">
              <Button size="xs" variant={props.pointA !== null ? "secondary" : "ghost"} className={abButton} onClick={props.onMarkPointA}>
                A
              </Button>
              <Button size="xs" variant={props.pointB !== null ? "secondary" : "ghost"} className={abButton} onClick={props.onMarkPointB}>
                B
              </Button>
              {props.pointA !== null || props.pointB !== null ? (
                <Button
                  size="xs"
                  variant="ghost"
                  className={joinClassNames(abButton, "text-destructive hover:text-destructive")}
                  onClick={props.onClearABRepeat}
                >
                  解除
                </Button>
              ) : null}
            </div>
          ) : null}
          <div className="flex flex-col min-w-0 ml-2 overflow-hidden">
            <div className="flex items-center gap-2 mb-1">
              <span data-testid="player-title" className="text-xs font-bold truncate leading-none whitespace-nowrap">
                {selectedFile ? selectedFile.title || selectedFile.filename : "曲が選択されていません"}
              </span>
              {selectedFile && selectedStatus ? (
                <span className={joinClassNames("shrink-0", selectedStatus.color)}>{selectedStatus.icon}</span>
              ) : null}
            </div>
            <span className="text-[10px] text-muted-foreground uppercase tracking-widest truncate opacity-60 whitespace-nowrap">
              {selectedFile?.artist || "—"}
            </span>
          </div>
        </div>

        {!focusMode ? (
          <div className="flex items-center gap-6 border-x px-8 mx-4 h-16">
            <FilterPanel
              filterActive={props.filterActive}
              lpfCutoff={props.lpfCutoff}
              hpfCutoff={props.hpfCutoff}
              onToggle={props.onToggleFilter}
              onLpfChange={props.onLpfChange}
              onHpfChange={props.onHpfChange}
            />
          </div>
        ) : null}

        <div className={joinClassNames("flex items-center gap-3 justify-end shrink-0", focusMode ? "w-24" : "w-[180px]")}>
          <Volume2 className="h-4 w-4 text-muted-foreground" />
          <Slider
            data-testid="volume-slider"
            min={0}
            max={1}
            step={0.01}
            value={[props.volume]}
            onValueChange={props.onVolumeChange}
            className={focusMode ? "w-16" : "w-24"}
          />
        </div>
      </div>
    </footer>
  );
}
