#!/usr/bin/env python3
"""Flags QML Text and Label items that show catalogue output without plain text.

Rule: an item of type Text or Label (qualified names such as Controls.Label
included) whose own `text:` binding mentions an S singleton (`S.` or a
qualified `Kavo.S.`) must set `textFormat: Text.PlainText` in the same item.
Catalogue texts carry outside names (folders, devices, projects), and rich text
would render markup inside them. Comments and string literals are ignored;
properties of nested items belong to those items.

Usage: qml_plain_text_check.py <folder>...  Prints one line per item,
"file:line: <Type> shows S output without textFormat: Text.PlainText", and
exits with 1 when there is any.
"""
import os
import re
import sys

CHECKED_TYPES = {"Text", "Label"}
S_MENTION = re.compile(r"(?<![\w$])(?:[A-Za-z_]\w*\s*\.\s*)?S\s*\.\s*[A-Za-z_]")
PROPERTY = re.compile(r"(?:^|[;{}\n])\s*([A-Za-z_][\w.]*)\s*$")


def blank_comments_and_strings(text):
    """Same length and line breaks, with comment and string contents blanked."""
    out, i, n = [], 0, len(text)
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
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'`":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j - 1]) + (c if j - i > 1 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Frame:
    def __init__(self, type_name, line):
        self.type_name = type_name  # None for a block that is not an item
        self.line = line
        self.shows_s = False
        self.plain = False


def binding_end(text, start):
    """End of the binding value that starts at `start`: a balanced block, or
    the line (or statement) at bracket depth 0."""
    i, n = start, len(text)
    while i < n and text[i] in " \t":
        i += 1
    if i < n and text[i] == "{":
        depth = 0
        while i < n:
            if text[i] == "{":
                depth += 1
            elif text[i] == "}":
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return n
    depth = 0
    while i < n:
        c = text[i]
        if c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif depth <= 0 and (c in ";}" or c == "\n"):
            return i
        i += 1
    return n


def item_type_before(text, brace):
    """The type name of an item opened by the brace at `brace`, else None."""
    m = re.search(r"([A-Za-z_][\w.]*)\s*$", text[max(0, brace - 200):brace])
    if not m or not m.group(1).split(".")[-1][:1].isupper():
        return None
    return m.group(1)


def check_text(path, source):
    text = blank_comments_and_strings(source)
    problems, stack, i, n = [], [], 0, len(text)
    while i < n:
        c = text[i]
        if c == "{":
            stack.append(Frame(item_type_before(text, i), text.count("\n", 0, i) + 1))
        elif c == "}":
            if stack:
                frame = stack.pop()
                if (frame.type_name and frame.type_name.split(".")[-1] in CHECKED_TYPES
                        and frame.shows_s and not frame.plain):
                    problems.append(f"{path}:{frame.line}: {frame.type_name} shows S output "
                                    "without textFormat: Text.PlainText")
        elif c == ":" and stack and stack[-1].type_name:
            m = PROPERTY.search(text[max(0, i - 200):i])
            if m:
                end = binding_end(text, i + 1)
                value = text[i + 1:end]
                if m.group(1) == "text" and S_MENTION.search(value):
                    stack[-1].shows_s = True
                elif m.group(1) == "textFormat" and re.fullmatch(
                        r"\s*Text\s*\.\s*PlainText\s*", value):
                    stack[-1].plain = True
                # An item or a list of items as the value is scanned for its own
                # items; any other value, JavaScript blocks included, is skipped.
                if not re.match(r"\s*(\[|[A-Za-z_][\w.]*\s*\{)", value):
                    i = end
                    continue
        i += 1
    return problems


def main(argv):
    problems = []
    for root in argv[1:]:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if name.endswith(".qml"):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        problems += check_text(path, f.read())
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
