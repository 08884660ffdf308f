import { Check, ClipboardPaste, Copy } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { readClipboardText } from "@/lib/clipboard";
import type { Mp3Metadata } from "@/lib/types";
import { useCopiedMark } from "@/lib/useCopiedMark";

interface MetadataEditorDialogProps {
  /** the edited record itself: every edit replaces it through onChange */
  file: Mp3Metadata;
  /** settles when the save has ended, successful or not */
  onSave: (file: Mp3Metadata) => Promise<void> | void;
  onCancel: () => void;
  onChange: (file: Mp3Metadata) => void;
}

type CopyField = "artist" | "album";

/**
 * The year as the number field gives it: empty (also for text that is no number yet)
 * is null; otherwise the decimal integer at its start, null when there is none.
 */
export function parseYear(value: string): number | null {
  if (value === "") return null;
  const year = parseInt(value, 10);
  return Number.isNaN(year) ? null : year;
}

const row = "grid grid-cols-4 items-center gap-4";
const label = "text-right whitespace-nowrap";

export default function MetadataEditorDialog({ file, onSave, onCancel, onChange }: MetadataEditorDialogProps) {
  const [copiedField, copyField] = useCopiedMark<CopyField>("Failed to copy!");
  // One save at a time: a second press would rename twice or write and rescan twice.
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  // A clipboard answer that comes after the dialog closed must not reopen it.
  const openRef = useRef(false);
  useEffect(() => {
    openRef.current = true;
    return () => {
      openRef.current = false;
    };
  }, []);

  const latestRef = useRef(file);
  useLayoutEffect(() => {
    latestRef.current = file;
  });

  const set = <K extends keyof Mp3Metadata>(key: K, value: Mp3Metadata[K]) => onChange({ ...file, [key]: value });

  const pasteField = (field: CopyField) => {
    const shown = file;
    readClipboardText().then(
      (text) => {
        if (!openRef.current) return;
        // The fields stay as shown at the press, but a save that renamed the file meanwhile
        // moved the record: it keeps the path and the name the file now has.
        const latest = latestRef.current;
        const moved = latest.path === shown.path ? {} : { path: latest.path, filename: latest.filename };
        onChange({ ...shown, ...moved, [field]: text });
      },
      (error) => console.error("Failed to paste!", error),
    );
  };

  const save = async () => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      await onSave(file);
    } finally {
      savingRef.current = false;
      if (openRef.current) setSaving(false);
    }
  };

  const copyPaste = (field: CopyField) => (
    <>
      <Button variant="outline" size="icon" className="shrink-0" title="コピー" onClick={() => copyField(file[field] ?? "", field)}>
        {copiedField === field ? <Check className="h-4 w-4 text-green-500" /> : <Copy className="h-4 w-4" />}
      </Button>
      <Button variant="outline" size="icon" className="shrink-0" title="ペースト" onClick={() => pasteField(field)}>
        <ClipboardPaste className="h-4 w-4" />
      </Button>
    </>
  );

  return (
    <Dialog open onOpenChange={(open) => !open && onCancel()}>
      <DialogContent className="sm:max-w-[425px]" aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>メタデータの編集</DialogTitle>
        </DialogHeader>
        <div className="grid gap-4 py-4">
          <div className={row}>
            <Label htmlFor="filename" className={`${label} font-bold`}>
              ファイル名
            </Label>
            <div className="col-span-3 flex flex-col gap-1">
              <Input
                id="filename"
                className="text-xs border-primary/20"
                value={file.filename}
                onChange={(e) => set("filename", e.target.value)}
              />
              <span className="text-[9px] text-muted-foreground">※物理的なファイル名が変更されます</span>
            </div>
          </div>
          <div className={row}>
            <Label htmlFor="title" className={label}>
              タイトル
            </Label>
            <Input
              id="title"
              className="col-span-3 text-xs"
              value={file.title ?? ""}
              onChange={(e) => set("title", e.target.value)}
            />
          </div>
          <div className={row}>
            <Label htmlFor="artist" className={label}>
              アーティスト
            </Label>
            <div className="col-span-3 flex gap-2">
              <Input id="artist" className="text-xs" value={file.artist ?? ""} onChange={(e) => set("artist", e.target.value)} />
              {copyPaste("artist")}
            </div>
          </div>
          <div className={row}>
            <Label htmlFor="album" className={label}>
              アルバム
            </Label>
            <div className="col-span-3 flex gap-2">
              <Input id="album" className="text-xs" value={file.album ?? ""} onChange={(e) => set("album", e.target.value)} />
              {copyPaste("album")}
            </div>
          </div>
          <div className={row}>
            <Label htmlFor="year" className={label}>
              リリース年
            </Label>
            <Input
              id="year"
              type="number"
              className="col-span-3 text-xs"
              value={file.year ? String(file.year) : ""}
              onChange={(e) => set("year", parseYear(e.target.value))}
            />
          </div>
        </div>
        <DialogFooter className="gap-2 sm:gap-0">
          <Button variant="outline" onClick={onCancel}>
            キャンセル
          </Button>
          <Button disabled={saving} onClick={() => void save()}>
            保存する
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
