import { useState, type SyntheticEvent } from "react";
import { ORGANIZE_CLASS } from "@/components/fileTableRows";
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
 * A row's organize menu, mounted the first time its trigger is used (until then the row holds
 * a plain button of the same look, see fileTableRows): it opens at once. The trigger draws
 * its icon as its own ::before box, as the row's other buttons do.
 */
export default function OrganizeMenu({ path, onOrganize }: OrganizeMenuProps) {
  const [open, setOpen] = useState(true);
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger asChild>
        <button type="button" className={ORGANIZE_CLASS} onClick={stop} onDoubleClick={stop}>
          整理する
        </button>
      </DropdownMenuTrigger>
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
