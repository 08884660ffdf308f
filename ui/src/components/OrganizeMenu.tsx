import { useState, type SyntheticEvent } from "react";
import { Button } from "@/components/ui/button";
import { MaskIcon } from "@/components/ui/mask-icon";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import type { OrganizeRule } from "@/lib/types";

export const ORGANIZE_RULES: ReadonlyArray<{ label: string; rule: OrganizeRule }> = [
  { label: "Artist - Song.mp3", rule: "artist_dash_song" },
  { label: "Artist Song.mp3", rule: "artist_space_song" },
  { label: "Song Artist.mp3", rule: "song_space_artist" },
  { label: "Song | Artist.mp3", rule: "song_pipe_artist" },
  { label: "Song - Artist.mp3", rule: "song_dash_artist" },
];

interface OrganizeMenuProps {
  path: string;
  onOrganize: (path: string, rule: OrganizeRule) => void;
}

// The menu's events pass through the row in the component tree although the menu is
// drawn outside the table: keep them from selecting or playing the row's file.
const stop = (event: SyntheticEvent) => event.stopPropagation();

/**
 * A row's organize menu. Every row of a long table has one, so the menu itself is only
 * mounted once its trigger is first used; until then the trigger is a plain button.
 */
export default function OrganizeMenu({ path, onOrganize }: OrganizeMenuProps) {
  const [mounted, setMounted] = useState(false);
  const [open, setOpen] = useState(false);

  const trigger = (props: Record<string, unknown>) => (
    <Button variant="outline" size="xs" className="h-6 text-[10px] gap-1" onDoubleClick={stop} {...props}>
      <MaskIcon name="folder-tree" className="h-3 w-3" />
      整理する
    </Button>
  );

  if (!mounted) {
    return trigger({
      onClick: (event: SyntheticEvent) => {
        event.stopPropagation();
        setMounted(true);
        setOpen(true);
      },
    });
  }

  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger asChild>{trigger({ onClick: stop })}</DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuLabel>整理ルールを選択</DropdownMenuLabel>
        <DropdownMenuSeparator />
        {ORGANIZE_RULES.map(({ label, rule }) => (
          <DropdownMenuItem key={rule} onClick={stop} onDoubleClick={stop} onSelect={() => onOrganize(path, rule)}>
            {label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
