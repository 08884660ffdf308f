import { Activity, Info, LayoutGrid, Library, List, Maximize, RotateCw, Search, Settings, Shrink, X } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { joinClassNames } from "@/lib/utils";
import type { LibraryStats } from "@/lib/libraryStats";
import { hasFolder, type AppSettings } from "@/lib/settings";
import type { ViewMode } from "@/lib/types";

interface AppHeaderProps {
  settings: AppSettings;
  focusMode: boolean;
  libraryStats: LibraryStats;
  searchQuery: string;
  statusMessage: string;
  viewMode: ViewMode;
  showDetails: boolean;
  onToggleFocusMode: () => void;
  onLoadLibrary: (folder: string) => void;
  onSearchChange: (query: string) => void;
  onViewModeChange: (mode: ViewMode) => void;
  onToggleDetails: () => void;
  onOpenSettings: () => void;
}

const groupBox = "flex items-center gap-1 border rounded-lg p-1 bg-muted/20";
const squareButton = "h-7 w-7 p-0";

export default function AppHeader({
  settings,
  focusMode,
  libraryStats,
  searchQuery,
  statusMessage,
  viewMode,
  showDetails,
  onToggleFocusMode,
  onLoadLibrary,
  onSearchChange,
  onViewModeChange,
  onToggleDetails,
  onOpenSettings,
}: AppHeaderProps) {
  const variantFor = (on: boolean) => (on ? "secondary" : "ghost");
  return (
    <header className="h-14 shrink-0 border-b flex items-center justify-between px-6 bg-background/95 backdrop-blur supports-[backdrop-filter]:bg-background/60 z-20">
      <div className="flex items-center h-6 gap-3" data-testid="library-summary">
        {hasFolder(settings) && !focusMode ? (
          <>
            <div className="flex items-center gap-1.5 text-[9px] font-bold uppercase tracking-widest text-muted-foreground/70 whitespace-nowrap">
              <Library className="h-3 w-3" />
              <span data-testid="library-count">{`${libraryStats.count} 曲`}</span>
              <span className="mx-1 opacity-30">/</span>
              <span data-testid="library-size">{libraryStats.size}</span>
            </div>
            <span className="text-[9px] italic font-mono text-muted-foreground/40 truncate max-w-[150px]">
              {settings.defaultFolder}
            </span>
          </>
        ) : null}
      </div>

      <div className="relative flex-1 max-w-md mx-8 group">
        <Search className="absolute left-2.5 top-1/2 -translate-y-1/2 h-3.5 w-3.5 text-muted-foreground group-focus-within:text-primary" />
        <Input
          id="search-input"
          type="text"
          placeholder="ライブラリを検索..."
          value={searchQuery}
          onChange={(e) => onSearchChange(e.target.value)}
          className="pl-8 pr-8 h-8 bg-muted/40 border-transparent focus:bg-background focus:ring-1 focus:ring-primary/20 transition-all text-xs"
        />
        {searchQuery !== "" ? (
          <button
            type="button"
            aria-label="clear search"
            className="absolute right-2.5 top-1/2 -translate-y-1/2 text-muted-foreground hover:text-foreground"
            onClick={() => onSearchChange("")}
          >
            <X className="h-3.5 w-3.5" />
          </button>
        ) : null}
      </div>

      <div className="flex items-center gap-4">
        {statusMessage !== "" ? (
          <div className="rounded-full px-2 py-0.5 bg-primary/5 border border-primary/10 whitespace-nowrap">
            <span data-testid="status-message" className="text-[9px] font-bold text-primary tracking-tighter uppercase">
              {statusMessage}
            </span>
          </div>
        ) : null}

        <div className={groupBox}>
          <Button
            size="xs"
            variant={variantFor(focusMode)}
            className={squareButton}
            title={focusMode ? "標準モード" : "集中モード"}
            onClick={onToggleFocusMode}
          >
            {focusMode ? <Shrink className="h-3.5 w-3.5" /> : <Maximize className="h-3.5 w-3.5" />}
          </Button>
          {!focusMode ? (
            <Button
              size="xs"
              variant={variantFor(viewMode === "table")}
              className={squareButton}
              title="リスト表示"
              onClick={() => onViewModeChange("table")}
            >
              <List className="h-3.5 w-3.5" />
            </Button>
          ) : null}
          <Button
            size="xs"
            variant={variantFor(viewMode === "grid")}
            className={squareButton}
            title="アルバムアート表示"
            onClick={() => onViewModeChange("grid")}
          >
            <LayoutGrid className="h-3.5 w-3.5" />
          </Button>
          <Button
            size="xs"
            variant={variantFor(viewMode === "visualizer")}
            className={squareButton}
            title="ビジュアライザー表示"
            onClick={() => onViewModeChange("visualizer")}
          >
            <Activity className="h-3.5 w-3.5" />
          </Button>
        </div>

        {!focusMode ? (
          <Button
            size="xs"
            variant={variantFor(showDetails)}
            className="h-8 w-8 p-0 border"
            aria-label="details"
            onClick={onToggleDetails}
          >
            <Info className="h-4 w-4" />
          </Button>
        ) : null}

        <div className={joinClassNames(groupBox, "ml-2")}>
          <Button
            size="xs"
            variant="ghost"
            className="h-8 w-8 p-0"
            title="ライブラリを更新"
            onClick={() => {
              if (hasFolder(settings)) onLoadLibrary(settings.defaultFolder);
            }}
          >
            <RotateCw className="h-3.5 w-3.5" />
          </Button>
          <Button size="xs" variant="ghost" className="h-8 w-8 p-0" title="設定" onClick={onOpenSettings}>
            <Settings className="h-3.5 w-3.5" />
          </Button>
        </div>
      </div>
    </header>
  );
}
