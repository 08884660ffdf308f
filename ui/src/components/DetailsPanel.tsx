import { Check, Copy, Music2 } from "lucide-react";
import CoverImage from "@/components/CoverImage";
import { Button } from "@/components/ui/button";
import { Card } from "@/components/ui/card";
import { formatDuration, formatFileSize, formatKilohertz } from "@/lib/format";
import type { TagStatus } from "@/lib/tagStatus";
import type { Mp3Metadata } from "@/lib/types";
import { useCopiedMark } from "@/lib/useCopiedMark";
import { joinClassNames } from "@/lib/utils";

interface DetailsPanelProps {
  file: Mp3Metadata | null;
  artwork: string | null;
  status: TagStatus | null;
}

const sectionHeading = "text-[10px] font-bold uppercase tracking-[0.2em] text-muted-foreground border-b pb-1 mb-3";
const grid = "grid grid-cols-3 gap-y-3 text-xs";
const label = "text-muted-foreground font-medium";

export default function DetailsPanel({ file, artwork, status }: DetailsPanelProps) {
  const [filenameCopied, copy] = useCopiedMark<true>("Failed to copy:");

  if (!file) {
    return (
      <div className="h-full flex items-center justify-center p-4">
        <p className="italic text-muted-foreground text-sm text-center">ファイルを選択すると詳細が表示されます</p>
      </div>
    );
  }

  return (
    <div className="h-full overflow-y-auto p-4 flex flex-col gap-6" data-testid="details-panel">
      {status ? (
        <div
          className={joinClassNames(
            "self-start flex items-center gap-1.5 rounded-full px-3 py-1.5 border bg-background/50 backdrop-blur shadow-sm",
            status.color,
          )}
        >
          {status.icon}
          <span className="text-[10px] font-black uppercase tracking-widest">{status.label}</span>
        </div>
      ) : null}

      <Card className="aspect-square w-full shrink-0 border-none bg-muted overflow-hidden flex items-center justify-center shadow-[0_10px_30px_rgba(0,0,0,0.15)] ring-1 ring-black/5">
        <CoverImage
          src={artwork}
          alt="Album Art"
          className="w-full h-full object-cover"
          fallback={<Music2 className="h-16 w-16 text-muted-foreground/20" />}
        />
      </Card>

      <section>
        <h3 className={sectionHeading}>メタデータ</h3>
        <dl className={grid}>
          <dt className={label}>タイトル</dt>
          <dd className="col-span-2 font-semibold truncate">{file.title || "-"}</dd>
          <dt className={label}>アーティスト</dt>
          <dd className="col-span-2 font-semibold truncate">{file.artist || "-"}</dd>
          <dt className={label}>アルバム</dt>
          <dd className="col-span-2 truncate">{file.album || "-"}</dd>
          <dt className={label}>リリース年</dt>
          <dd className="col-span-2">{file.year ? file.year : "-"}</dd>
        </dl>
      </section>

      <section>
        <h3 className={sectionHeading}>プロパティ</h3>
        <dl className={grid}>
          <dt className={label}>長さ</dt>
          <dd className="col-span-2 font-mono text-[11px]">{formatDuration(file.duration)}</dd>
          <dt className={label}>サイズ</dt>
          <dd className="col-span-2">{formatFileSize(file.size)}</dd>
          <dt className={label}>品質</dt>
          <dd className="col-span-2">
            <span className="font-semibold">{`${file.bitrate || "-"} kbps`}</span>
            <span className="ml-2 text-muted-foreground">{`(${formatKilohertz(file.sample_rate)} kHz)`}</span>
          </dd>
          <dt className={label}>ファイル名</dt>
          <dd className="col-span-2 flex items-start gap-1 group/name">
            <span className="text-[10px] text-muted-foreground break-all">{file.filename}</span>
            <Button
              variant="ghost"
              size="xs"
              className="h-5 w-5 p-0 shrink-0 opacity-0 group-hover/name:opacity-100 transition-opacity"
              title="ファイル名をコピー"
              onClick={() => copy(file.filename, true)}
            >
              {filenameCopied ? <Check className="h-3 w-3 text-green-500" /> : <Copy className="h-3 w-3" />}
            </Button>
          </dd>
        </dl>
      </section>

      <footer className="mt-auto border-t pt-6">
        <p className="text-[9px] font-bold uppercase tracking-widest text-muted-foreground">場所</p>
        <p className="text-[9px] font-mono text-muted-foreground/60 break-all">{file.path}</p>
      </footer>
    </div>
  );
}
