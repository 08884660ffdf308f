import { Button } from "@/components/ui/button";
import { Slider } from "@/components/ui/slider";
import { formatCutoff } from "@/lib/format";
import { joinClassNames } from "@/lib/utils";

interface FilterPanelProps {
  filterActive: boolean;
  lpfCutoff: number;
  hpfCutoff: number;
  onToggle: () => void;
  onLpfChange: (values: number[]) => void;
  onHpfChange: (values: number[]) => void;
}

export default function FilterPanel({
  filterActive,
  lpfCutoff,
  hpfCutoff,
  onToggle,
  onLpfChange,
  onHpfChange,
}: FilterPanelProps) {
  const valueClass = filterActive ? "text-primary" : "opacity-40";
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between">
        <span className="text-[9px] uppercase tracking-widest font-bold opacity-40">Filter System</span>
        <Button
          size="xs"
          variant={filterActive ? "secondary" : "ghost"}
          className={joinClassNames(
            "h-5 px-2 text-[8px] font-bold",
            filterActive ? "text-primary border-primary/20" : "opacity-50",
          )}
          onClick={onToggle}
        >
          {filterActive ? "ACTIVE" : "BYPASS"}
        </Button>
      </div>
      <div className="flex gap-6">
        <div className="flex flex-col gap-1.5 w-24">
          <div className="flex justify-between text-[8px] font-mono">
            <span className="opacity-60">LPF</span>
            <span className={valueClass}>{formatCutoff(lpfCutoff)}</span>
          </div>
          <Slider data-testid="lpf-slider" min={200} max={20000} step={100} value={[lpfCutoff]} onValueChange={onLpfChange} disabled={!filterActive} />
        </div>
        <div className="flex flex-col gap-1.5 w-24">
          <div className="flex justify-between text-[8px] font-mono">
            <span className="opacity-60">HPF</span>
            <span className={valueClass}>{`${hpfCutoff}Hz`}</span>
          </div>
          <Slider data-testid="hpf-slider" min={20} max={5000} step={10} value={[hpfCutoff]} onValueChange={onHpfChange} disabled={!filterActive} />
        </div>
      </div>
    </div>
  );
}
