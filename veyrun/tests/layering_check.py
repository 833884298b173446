"""The screens stand on top: no source below veyrun/ui/ includes a header from it.

Only the screens themselves, the composition root (main.cpp and VeyrunComposition), the tests
and the fuzz harnesses (which drive readers that live with their screens) may. Exits non-zero and names each include
that reaches up.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"ui/[^"]+"', re.MULTILINE)
ALLOWED_TOP = {"ui", "tests", "fuzz"}
COMPOSITION_ROOT = {
    pathlib.Path("main.cpp"),
    pathlib.Path("VeyrunComposition.h"),
    pathlib.Path("VeyrunComposition.cpp"),
}


def reaching_up(root: pathlib.Path) -> list[str]:
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in {".h", ".cpp"} or not path.is_file():
            continue
        relative = path.relative_to(root)
        if relative.parts[0] in ALLOWED_TOP or relative in COMPOSITION_ROOT:
            continue
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
            found.append(f"{relative}: {match.group(0).strip()}")
    return found


def main() -> int:
    found = reaching_up(pathlib.Path(sys.argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
