import { Check, FolderOpen } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Slider } from "@/components/ui/slider";
import { pickFolder } from "@/lib/bridge";
import { hasFolder, type AppSettings } from "@/lib/settings";
import { joinClassNames } from "@/lib/utils";

export const BACKGROUND_MODES = [
  { id: "light", label: "ライト", swatch: "#ffffff", text: "#000" },
  { id: "dark", label: "ダーク", swatch: "#0f172a", text: "#fff" },
  { id: "espresso", label: "エスプレッソ", swatch: "#1a1412", text: "#fff" },
  { id: "sepia", label: "セピア", swatch: "#f4ecd8", text: "#000" },
] as const;

export const ACCENT_COLORS = [
  { id: "zinc", name: "Zinc", swatch: "#18181b" },
  { id: "slate", name: "Slate", swatch: "#334155" },
  { id: "stone", name: "Stone", swatch: "#78716c" },
  { id: "rose", name: "Rose", swatch: "#e11d48" },
  { id: "blue", name: "Blue", swatch: "#2563eb" },
  { id: "green", name: "Green", swatch: "#16a34a" },
  { id: "violet", name: "Violet", swatch: "#7c3aed" },
] as const;

interface SettingsDialogProps {
  settings: AppSettings;
  onSave: (settings: AppSettings) => void;
  onClose: () => void;
}

const sectionLabel = "text-xs tracking-widest opacity-70";

export default function SettingsDialog({ settings, onSave, onClose }: SettingsDialogProps) {
  // A rejected picker is left to the page's rejection handler.
  const choose = async () => {
    const folder = await pickFolder();
    if (typeof folder === "string" && folder !== "") onSave({ ...settings, defaultFolder: folder });
  };
  const opacity = Number(settings.waveformOpacity);

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="sm:max-w-[425px]" aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>アプリケーション設定</DialogTitle>
        </DialogHeader>
        <div className="grid gap-6 py-4">
          <div className="grid gap-2">
            <Label className={sectionLabel}>ミュージックフォルダ</Label>
            <div className="flex gap-2">
              <Input
                readOnly
                data-testid="settings-folder"
                value={hasFolder(settings) ? settings.defaultFolder : "フォルダが選択されていません"}
                className="bg-muted border-none text-xs"
              />
              <Button
                variant="outline"
                size="icon"
                className="shrink-0"
                aria-label="choose folder"
                onClick={() => void choose()}
              >
                <FolderOpen className="h-4 w-4" />
              </Button>
            </div>
            <p className="text-[10px] text-muted-foreground">アプリ起動時にこのフォルダを自動的にスキャンします。</p>
          </div>

          <div className="grid gap-2">
            <Label className={sectionLabel}>背景色</Label>
            <div className="grid grid-cols-4 gap-2">
              {BACKGROUND_MODES.map((mode) => (
                <button
                  key={mode.id}
                  type="button"
                  data-bg-choice={mode.id}
                  className={joinClassNames(
                    "p-2 rounded-md border-2 transition-all",
                    settings.bgMode === mode.id
                      ? "border-primary ring-2 ring-primary/20"
                      : "border-transparent opacity-70 hover:opacity-100",
                  )}
                  style={{ backgroundColor: mode.swatch }}
                  onClick={() => onSave({ ...settings, bgMode: mode.id })}
                >
                  <span className="text-[10px] font-medium" style={{ color: mode.text }}>
                    {mode.label}
                  </span>
                </button>
              ))}
            </div>
          </div>

          <div className="grid gap-2">
            <div className="flex items-center justify-between">
              <Label className={sectionLabel}>波形の視認性</Label>
              <span className="text-[10px] font-mono opacity-50">{`${Math.round(opacity * 100)}%`}</span>
            </div>
            <Slider
              data-testid="opacity-slider"
              min={0.1}
              max={1}
              step={0.05}
              value={[opacity]}
              onValueChange={(values) => onSave({ ...settings, waveformOpacity: values[0] })}
            />
          </div>

          <div className="grid gap-2">
            <Label className={sectionLabel}>アクセントカラー</Label>
            <div className="grid grid-cols-7 gap-2">
              {ACCENT_COLORS.map((accent) => {
                const current = settings.theme === accent.id;
                return (
                  <button
                    key={accent.id}
                    type="button"
                    title={accent.name}
                    data-theme-choice={accent.id}
                    className={joinClassNames(
                      "h-8 w-8 rounded-full border-2 flex items-center justify-center transition-all",
                      current ? "border-foreground scale-110 shadow-md" : "border-transparent opacity-60 hover:opacity-100",
                    )}
                    style={{ backgroundColor: accent.swatch }}
                    onClick={() => onSave({ ...settings, theme: accent.id })}
                  >
                    {current ? <Check className="h-3 w-3 text-white mix-blend-difference" /> : null}
                  </button>
                );
              })}
            </div>
          </div>
        </div>
        <DialogFooter>
          <Button className="w-full sm:w-auto" onClick={onClose}>
            閉じる
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
