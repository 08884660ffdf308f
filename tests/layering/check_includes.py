#!/usr/bin/env python3
"""Every include of src/ points down the layers: start-up, web view, router and context, the
framework's access tables and assets, commands, log, platform. A file may include its own layer
and any layer below it, never one above."""

import pathlib
import re
import sys

# Top first. A source file belongs to the first unit whose folder holds it.
LAYERS = [
    ["app"],
    ["webview/gtk", "webview/http", "webview/plugins", "webview/bridge"],
    ["lib"],
    # What the context carries: the resolved access tables and the asset table.
    ["webview/acl", "webview/assets"],
    ["mp3"],
    ["log"],
    ["platform"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(relative: str) -> int | None:
    for rank, units in enumerate(LAYERS):
        for unit in units:
            if relative == unit or relative.startswith(unit + "/"):
                return rank
    return None


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".in"):
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative)
        if own is None:
            faults.append(f"{relative}: in no layer")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if not (src / target).exists():
                continue  # generated or system header
            rank = layer_of(target)
            if rank is None or rank < own:
                faults.append(f"{relative} includes {target}, a layer above it")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
