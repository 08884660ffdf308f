import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import QualityIcon from "./QualityIcon";

describe("QualityIcon", () => {
  it.each([
    [320, "lucide-signal", "High Quality", "text-primary opacity-60"],
    [192, "lucide-signal-medium", "Medium Quality", "text-muted-foreground opacity-60"],
    [191, "lucide-signal-low", "Low Quality", "text-muted-foreground/40"],
  ])("table presentation of %s kbit/s", (bitrate, iconClass, title, color) => {
    const { container } = render(<QualityIcon bitrate={bitrate} />);
    const icon = container.firstElementChild!;
    expect(icon.getAttribute("title")).toBe(title);
    expect(icon.classList).toContain(iconClass);
    for (const c of ["h-3", "w-3", ...color.split(" ")]) expect(icon.classList).toContain(c);
  });

  it.each([
    [320, "text-white", "opacity-80"],
    [200, "text-white/60", null],
    [64, "text-white/30", null],
  ])("tile presentation of %s kbit/s has no tooltip", (bitrate, color, opacity) => {
    const { container } = render(<QualityIcon bitrate={bitrate} presentation="tile" />);
    const icon = container.firstElementChild!;
    expect(container.querySelector("[title]")).toBeNull();
    expect(icon.classList).toContain("h-2.5");
    expect(icon.classList).toContain(color);
    if (opacity) expect(icon.classList).toContain(opacity);
  });

  it.each([null, 0])("draws nothing for %s", (bitrate) => {
    expect(render(<QualityIcon bitrate={bitrate} />).container.innerHTML).toBe("");
  });
});
