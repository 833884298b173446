"""Coroutines of objects that can go while they wait run as owned tasks.

Screens, page parts, dialogs and the module's form controllers (everything under the folders
below) may be destroyed while a request is out. Their member coroutines return
`OwnedTask`, which ends at the next await once the owner has gone; a `QCoro::Task` member
coroutine there would run on through a freed object. Named as well: coroutine lambdas that
capture the object (`this` or a pointer to it) and waits on a signal that never end when the
sender goes (`qCoro(sender, &Signal)`; `nextSignal` does end). Exits non-zero and names each
site as file:line.
"""

import pathlib
import re
import sys

OWNED_FOLDERS = ("ui", "kavo/ui", "widgets", "slam/status_dialog")

# Objects there that live for the whole run, and why; their coroutines stay QCoro tasks.
RUN_LONG = {
    "ui/home/WifiStateHelper": "the app's one network helper, installed at start-up",
    "ui/home/HostResolver": "the resolver main.cpp keeps for the network helper",
    "widgets/intl_input_phone_number/src/utils": "stateless number services",
}

MEMBER = re.compile(r"^(?:\[\[nodiscard\]\]\s*)?QCoro::Task<(?:[^;{}()]|\([^;{}]*\))*?>\s+"
                    r"(?P<owner>\w+(?:::\w+)*)::(?P<name>~?\w+)\s*\(", re.MULTILINE)
LAMBDA = re.compile(r"\[(?P<capture>[^\[\]]*)\]\s*\((?:[^()]|\([^()]*\))*\)\s*(?:mutable\s*)?"
                    r"->\s*QCoro::Task<")
SIGNAL_WAIT = re.compile(r"\bqCoro\(\s*[^,()]+(?:\([^()]*\))?\s*,\s*&")
STATIC = re.compile(r"\bstatic\s+QCoro::Task<[^;]*?>\s+(\w+)\s*\(")
AWAIT = re.compile(r"\bco_await\b")
OWNER_CAPTURE = re.compile(r"(^|[,\s=&])(this|self|\*this)\b")


def strip_comments(text: str) -> str:
    """Blanks comments and string literals, keeping line numbers and offsets."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == '"' or (c == "'" and i > 0 and not text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def body_at(text: str, start: int) -> tuple[int, int]:
    """The braces of the function whose signature starts at `start`: (open, close)."""
    depth = 0
    i = start
    while i < len(text) and text[i] != "{":
        if text[i] == ";" and depth == 0:
            return -1, -1
        depth += text[i] == "("
        depth -= text[i] == ")"
        i += 1
    if i >= len(text):
        return -1, -1
    opened = i
    depth = 0
    while i < len(text):
        depth += text[i] == "{"
        depth -= text[i] == "}"
        if depth == 0:
            return opened, i
        i += 1
    return opened, len(text) - 1


def line_of(text: str, offset: int) -> int:
    return text.count("\n", 0, offset) + 1


def unowned(root: pathlib.Path) -> list[str]:
    found = []
    for folder in OWNED_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"} or not path.is_file():
                continue
            relative = path.relative_to(root)
            if any(str(relative).startswith(prefix) for prefix in RUN_LONG):
                continue
            text = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
            statics = set()
            header = path.with_suffix(".h")
            if header.is_file():
                statics = set(STATIC.findall(strip_comments(header.read_text(encoding="utf-8"))))
            for match in MEMBER.finditer(text):
                if match.group("name") in statics:
                    continue
                opened, closed = body_at(text, match.end())
                if opened >= 0 and AWAIT.search(text, opened, closed):
                    found.append(f"{relative}:{line_of(text, match.start())}: "
                                 f"{match.group('owner')}::{match.group('name')} awaits as a "
                                 "QCoro::Task member")
            for match in LAMBDA.finditer(text):
                if not OWNER_CAPTURE.search(match.group("capture")):
                    continue
                opened, closed = body_at(text, match.end())
                if opened >= 0 and AWAIT.search(text, opened, closed):
                    found.append(f"{relative}:{line_of(text, match.start())}: coroutine lambda "
                                 f"capturing [{match.group('capture').strip()}] awaits")
            for match in SIGNAL_WAIT.finditer(text):
                found.append(f"{relative}:{line_of(text, match.start())}: waits on a signal "
                             "that never ends if its sender goes")
    return found


def main() -> int:
    found = unowned(pathlib.Path(sys.argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
