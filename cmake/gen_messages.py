#!/usr/bin/env python3
"""Turns a family's key list and catalogue data files into the accessor class S,
its catalogue tables and its QML singleton. Standard library only.

Every problem is reported as one line "file: key: reason"; when there is any,
nothing is written and the exit status is 1.
"""
import argparse
import json
import os
import re
import sys

CATALOGUE_NAMES = ["ar", "de", "en", "es", "fr", "it", "ja", "ko", "ru", "uk",
                   "zh_CN", "zh_HK", "zh_TW"]
KEY_RE = re.compile(r"^[A-Za-z0-9_]+$")
KINDS = {"plain", "interpolation", "fixed", "plural", "switch", "select"}
CPP_TYPES = {"text": "const QString&", "int": "qint64", "num": "double",
             "any": "const QVariant&", "datetime": "const QDateTime&"}
QML_TYPES = {"text": "const QString&", "int": "qint64", "num": "double",
             "any": "const QVariant&", "datetime": "const QDateTime&"}
CPP_KEYWORDS = {"delete", "export", "operator", "default", "new", "this", "class", "import",
                "module", "switch", "case", "do", "for", "if", "else", "true", "false",
                "register", "template", "typename", "union", "using", "virtual", "volatile",
                "auto", "break", "char", "const", "continue", "double", "enum", "extern",
                "float", "goto", "int", "long", "return", "short", "signed", "sizeof",
                "static", "struct", "unsigned", "void", "while", "and", "or", "not", "xor",
                "signals", "slots", "emit", "private", "public", "protected", "friend",
                "inline", "namespace", "try", "catch", "throw"}


class Problems:
    def __init__(self):
        self.lines = []

    def add(self, path, key, reason):
        self.lines.append(f"{path}: {key}: {reason}")


def load_json(path, problems):
    """Parses strictly: invalid UTF-8 and keys given twice are problems."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        problems.add(path, "-", f"cannot read: {e.strerror}")
        return None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        problems.add(path, "-", f"not valid UTF-8 at byte {e.start}")
        return None
    seen_twice = []

    def pairs(items):
        out = {}
        for k, v in items:
            if k in out:
                seen_twice.append(k)
            out[k] = v
        return out

    try:
        data = json.loads(text, object_pairs_hook=pairs)
    except json.JSONDecodeError as e:
        problems.add(path, "-", f"invalid JSON at line {e.lineno}: {e.msg}")
        return None
    for k in seen_twice:
        problems.add(path, k, "key given twice")
    return data


def parse_template(text):
    """Splits a template into ("lit", text) and ("arg", n) pieces, or raises ValueError."""
    pieces, lit, i = [], [], 0
    while i < len(text):
        c = text[i]
        if c == "{":
            if text.startswith("{{", i):
                lit.append("{")
                i += 2
                continue
            m = re.match(r"\{([0-9]+)\}", text[i:])
            if not m:
                raise ValueError("a lone '{' (write '{{' for a brace)")
            if lit:
                pieces.append(("lit", "".join(lit)))
                lit = []
            pieces.append(("arg", int(m.group(1))))
            i += len(m.group(0))
            continue
        if c == "}":
            if text.startswith("}}", i):
                lit.append("}")
                i += 2
                continue
            raise ValueError("a lone '}' (write '}}' for a brace)")
        lit.append(c)
        i += 1
    if lit:
        pieces.append(("lit", "".join(lit)))
    return pieces


def check_entry(path, key, key_def, value, lang, problems):
    """Returns the entry in parsed form, or None after reporting."""
    nparams = len(key_def["params"])
    shown = set()

    def tmpl(text, where):
        if not isinstance(text, str):
            problems.add(path, key, f"{where} is not a text")
            return None
        try:
            pieces = parse_template(text)
        except ValueError as e:
            problems.add(path, key, f"{where}: {e}")
            return None
        for kind, n in pieces:
            if kind == "arg":
                if n < 1 or n > nparams:
                    problems.add(path, key, f"{where}: placeholder {{{n}}} is not an argument of the key")
                    return None
                shown.add(n)
        return pieces

    if isinstance(value, str):
        pieces = tmpl(value, "text")
        if pieces is None:
            return None
        entry = {"type": "text", "pieces": pieces}
    elif isinstance(value, dict):
        if key_def["kind"] == "plain":
            problems.add(path, key, "a plain key holds a plural or select")
            return None
        extra = {}
        for part in ("before", "after"):
            if part in value:
                extra[part] = tmpl(value[part], part)
                if extra[part] is None:
                    return None
        if "plural" in value:
            allowed = {"plural", "one", "other", "before", "after"}
            if set(value) - allowed or "one" not in value or "other" not in value:
                problems.add(path, key, 'a plural needs exactly "one" and "other"')
                return None
            if value["plural"] != 1 or nparams < 1:
                problems.add(path, key, "a plural counts argument 1")
                return None
            one, other = tmpl(value["one"], "one"), tmpl(value["other"], "other")
            if one is None or other is None:
                return None
            entry = {"type": "plural", "one": one, "other": other, **extra}
        elif "select" in value:
            allowed = {"select", "cases", "before", "after"}
            cases = value.get("cases")
            if set(value) - allowed or not isinstance(cases, dict) or not cases:
                problems.add(path, key, 'a select needs its "cases"')
                return None
            if value["select"] != 1 or nparams < 1:
                problems.add(path, key, "a select chooses by argument 1")
                return None
            parsed = {}
            for name, text in cases.items():
                parsed[name] = tmpl(text, f"case {name}")
                if parsed[name] is None:
                    return None
            entry = {"type": "select", "cases": parsed, **extra}
        else:
            problems.add(path, key, 'an object must be a "plural" or a "select"')
            return None
    else:
        problems.add(path, key, "entry is neither a text, an object nor null")
        return None
    if key_def["kind"] == "plain":
        return entry
    expected = expected_kind(key_def, lang)
    found = found_kind(key_def, entry, nparams, shown)
    missing = set(range(1, nparams + 1)) - shown
    if expected == "interpolation" and entry["type"] == "text" and missing:
        problems.add(path, key, f"leaves out argument {min(missing)}, which the key list does not "
                                f"allow in {lang} (kind {expected} expected, {found} found)")
        return None
    if expected == "fixed" and entry["type"] == "text" and not missing:
        problems.add(path, key, f"shows every argument, which a fixed text of {lang} does not "
                                f"(kind {expected} expected, {found} found)")
        return None
    if (expected in ("interpolation", "fixed")) != (entry["type"] == "text") or \
            (expected == "select") != (entry["type"] == "select"):
        problems.add(path, key, f"kind {expected} expected, {found} found")
        return None
    return entry


def expected_kind(key_def, lang):
    """The kind a catalogue's entry must have: the row's own kind (the English one)
    unless the row names the language, by a kind of its own or as one that leaves
    the arguments out."""
    named = key_def.get("kindIn", {})
    if lang in named:
        return named[lang]
    if key_def["kind"] == "interpolation" and lang in key_def.get("mayOmit", []):
        return "fixed"
    return key_def["kind"]


def found_kind(key_def, entry, nparams, shown):
    if entry["type"] == "select":
        return "select"
    if entry["type"] == "plural":
        # The data cannot tell a count's plural from a mode's switch: both have two forms.
        return key_def["kind"] if key_def["kind"] in ("plural", "switch") else "plural"
    missing = set(range(1, nparams + 1)) - shown
    if not shown:
        return "fixed"
    if missing:
        return f"interpolation without argument {min(missing)}"
    return "interpolation"


def load_keys(path, problems):
    data = load_json(path, problems)
    if data is None:
        return None
    out = []
    for key_def in data.get("keys", []):
        key = key_def.get("key", "")
        if not KEY_RE.match(key):
            problems.add(path, key or "-", "key is not made of [A-Za-z0-9_]")
            continue
        if key_def.get("kind") not in KINDS:
            problems.add(path, key, "unknown kind")
            continue
        for p in key_def.get("params", []):
            if p.get("type") not in CPP_TYPES:
                problems.add(path, key, f"unknown parameter type {p.get('type')}")
            elif p["type"] == "datetime" and not isinstance(p.get("pattern"), str):
                problems.add(path, key, "a date-time parameter needs its pattern")
        if key_def["kind"] != "plain" and not key_def.get("params"):
            problems.add(path, key, "a formatted key without parameters")
        check_kinds_by_catalogue(path, key, key_def, problems)
        out.append(key_def)
    keys = [s["key"] for s in out]
    if len(set(keys)) != len(keys):
        for k in sorted({k for k in keys if keys.count(k) > 1}):
            problems.add(path, k, "key given twice")
    tables = check_tables(path, data.get("tables", []), out, problems)
    return sorted(out, key=lambda s: s["key"].encode()), tables


def check_kinds_by_catalogue(path, key, key_def, problems):
    """"kindIn" names the catalogues whose entry has another formatted kind than the
    English one. A catalogue without a data file yet is fine: its row waits for it."""
    named = key_def.get("kindIn", {})
    if not isinstance(named, dict):
        problems.add(path, key, '"kindIn" is not an object of catalogue names')
        return
    omit = key_def.get("mayOmit", [])
    for lang, kind in named.items():
        if lang not in CATALOGUE_NAMES or lang == "en":
            problems.add(path, key, f'"kindIn" names {lang}, which is no catalogue other than English')
        elif key_def["kind"] == "plain" or kind not in KINDS - {"plain"}:
            problems.add(path, key, f"kind {kind} in {lang}: only a formatted key takes another "
                                    "formatted kind")
        elif lang in omit and kind != "fixed":
            problems.add(path, key, f"{lang} is both in \"mayOmit\" and of kind {kind}")


TABLE_KINDS = {"code", "flags"}
CODE_INPUTS = {"int": "qint64", "bool": "bool"}
MASK_RE = re.compile(r"^0x[0-9A-F]+$")
IDENT_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")


def check_tables(path, declared, specs, problems):
    """The code and flag tables that keys join through their "rows". A code table
    becomes one generated function; a flag table only records what the scanner
    records decode, for the tests to compare."""
    tables = {}
    key_names = {s["key"] for s in specs}
    if not isinstance(declared, list) or not all(isinstance(t, dict) for t in declared):
        problems.add(path, "-", '"tables" is not a list of objects')
        return []
    for t in declared:
        name = t.get("name", "")
        if not isinstance(name, str) or not name or name in tables:
            problems.add(path, name or "-", "table without a name, or declared twice")
            continue
        if t.get("kind") not in TABLE_KINDS or not isinstance(t.get("part"), str):
            problems.add(path, name, "a table needs a kind (code or flags) and a part")
            continue
        if t["kind"] == "code":
            fn = t.get("function", "")
            if t.get("input") not in CODE_INPUTS or not IDENT_RE.match(fn or "") or \
                    fn in key_names or fn in CPP_KEYWORDS:
                problems.add(path, name, "a code table needs an input (int or bool) and a "
                                         "function name that is no key")
                continue
        tables[name] = dict(t, rows=[])
    for key_def in specs:
        key = key_def["key"]
        rows = key_def.get("rows", [])
        if not isinstance(rows, list) or not all(isinstance(r, dict) for r in rows):
            problems.add(path, key, '"rows" is not a list of objects')
            continue
        for row in rows:
            table = tables.get(row.get("table"))
            if table is None:
                problems.add(path, key, f"unknown table {row.get('table')}")
                continue
            if key_def.get("part") != table["part"]:
                problems.add(path, key, f"outside the part of table {table['name']} "
                                        f"({table['part']})")
                continue
            if table["kind"] == "code":
                check_code_row(path, key, key_def, table, row, problems)
            else:
                check_flag_row(path, key, table, row, problems)
    return list(tables.values())


def check_code_row(path, key, key_def, table, row, problems):
    code = row.get("code")
    wanted = bool if table["input"] == "bool" else int
    if code != "other" and (type(code) is not wanted):
        problems.add(path, key, f"code {code!r} is not an {table['input']} of table {table['name']}")
        return
    if key_def["params"] or not key_def.get("accessor", True):
        problems.add(path, key, f"a key of code table {table['name']} needs an accessor "
                                "without parameters")
        return
    if any(r["code"] == code and type(r["code"]) is type(code) for r in table["rows"]):
        problems.add(path, key, f"code {code!r} given twice in table {table['name']}")
        return
    table["rows"].append({"key": key, "code": code})


def check_flag_row(path, key, table, row, problems):
    position, mask = row.get("position"), row.get("mask")
    if type(position) is not int or position < 1 or (mask is not None and not (
            isinstance(mask, str) and MASK_RE.match(mask))):
        problems.add(path, key, f"a row of table {table['name']} needs a position from 1 and "
                                "a mask written 0x with upper-case digits, or none")
        return
    if any(r["position"] == position for r in table["rows"]):
        problems.add(path, key, f"position {position} given twice in table {table['name']}")
        return
    if mask is not None and any(r.get("mask") == mask for r in table["rows"]):
        problems.add(path, key, f"mask {mask} given twice in table {table['name']}")
        return
    table["rows"].append(dict(row, key=key))


def cpp_string(text):
    """A u"" literal that survives any content."""
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif o < 0x20 or o == 0x7f:
            # Octal takes at most three digits, so a following letter or digit stays
            # a character of its own (a hex escape would swallow "a" to "f").
            out.append(f"\\{o:03o}")
        elif o < 0x80:
            out.append(ch)
        elif o <= 0xffff:
            out.append(f"\\u{o:04x}")
        else:
            out.append(f"\\U{o:08x}")
    return 'u"' + "".join(out) + '"'


def utf16_size(text):
    return sum(2 if ord(ch) > 0xffff else 1 for ch in text)


def qstr(text):
    return f"QStringLiteral({cpp_string(text)})"


def ident(key):
    return key + "_" if key in CPP_KEYWORDS else key


class Generator:
    def __init__(self, args, specs, catalogues, tables=()):
        self.a = args
        self.specs = specs
        self.code_tables = [t for t in tables if t["kind"] == "code"]
        self.catalogues = catalogues  # name -> {key: parsed entry or None}
        self.fn_index = {}
        n = 0
        for s in specs:
            if s["params"]:
                self.fn_index[s["key"]] = n
                n += 1

    def address(self, key_def, pieces):
        if key_def.get("address"):
            return [("lit", self.a.agreement_base)] + pieces
        return pieces

    def emit_pieces(self, pieces, indent):
        lines = []
        for kind, v in pieces:
            if kind == "lit":
                lines.append(f"{indent}text += {qstr(v)};")
            else:
                lines.append(f"{indent}text += argumentText(call.args, {v - 1});")
        return lines

    def emit_function(self, lang, key_def, entry):
        key = key_def["key"]
        name = f"{lang}_m{self.fn_index[key]}"
        body = [f"QString {name}([[maybe_unused]] const MessageCall& call) {{", "  QString text;"]
        if entry["type"] == "text":
            body += self.emit_pieces(entry["pieces"], "  ")
        elif entry["type"] == "plural":
            body += self.emit_pieces(entry.get("before", []), "  ")
            if key_def["kind"] == "switch":
                # A two-way switch is a mode value, not a count: only 1 picks the
                # first form, whatever the language's plural rule says about 0.
                body.append("  if (call.args.value(0).toDouble() == 1.0) {")
            else:
                body.append("  if (takesOneForm(call.args.value(0).toDouble(), call.pluralLocale)) {")
            body += self.emit_pieces(entry["one"], "    ")
            body.append("  } else {")
            body += self.emit_pieces(entry["other"], "    ")
            body.append("  }")
            body += self.emit_pieces(entry.get("after", []), "  ")
        else:
            names = list(entry["cases"])
            body.append("  const QString choice = call.args.value(0).toString();")
            body.append("  const auto picked = selectCase(choice, {" +
                        ", ".join(cpp_string(n) for n in names) + "});")
            body.append("  if (!picked) {")
            body.append(f"    reportMissingCase(u\"{key}\", choice);")
            body.append("    return {};")
            body.append("  }")
            body += self.emit_pieces(entry.get("before", []), "  ")
            body.append("  switch (*picked) {")
            for i, n in enumerate(names):
                body.append(f"    case {i}:")
                body += self.emit_pieces(entry["cases"][n], "      ")
                body.append("      break;")
            body.append("    default:")
            body.append("      break;")
            body.append("  }")
            body += self.emit_pieces(entry.get("after", []), "  ")
        body += ["  return text;", "}", ""]
        return name, body

    def prologue(self, includes):
        return (["// Generated by gen_messages.py from the catalogue data files. Do not edit."] +
                includes + ["", "#include <QHash>", "",
                            '#include "generated/runtime/MessageLookup.h"',
                            '#include "generated/runtime/PluralRules.h"', ""])

    def internal_header(self):
        """What S.cpp needs of the per-language files: their catalogues and the
        English message functions the accessors fall back to."""
        ns = self.a.namespace
        out = ["// Generated by gen_messages.py from the catalogue data files. Do not edit.",
               "#pragma once", "",
               '#include "generated/runtime/MessageLookup.h"', "",
               f"namespace {ns}::catalogues {{", ""]
        for lang in self.catalogues:
            out.append(f"const veyrun::l10n::MessageLookup& catalogue_{lang}();")
        out.append("")
        for key_def in self.specs:
            if key_def["params"] and self.catalogues["en"].get(key_def["key"]) is not None:
                out.append(f"QString en_m{self.fn_index[key_def['key']]}(const veyrun::l10n::MessageCall& call);")
        out += ["", f"}}  // namespace {ns}::catalogues", ""]
        return "\n".join(out)

    def catalogue_cpp(self, lang):
        """One language's catalogue as a constant table, inserted in a loop when the
        language is first registered: a table compiles far faster than one insert
        call per key."""
        ns = self.a.namespace
        entries = self.catalogues[lang]
        out = self.prologue([f'#include "{self.internal_header_name()}"'])
        out += [f"namespace {ns}::catalogues {{", "",
                "using veyrun::l10n::argumentText;",
                "using veyrun::l10n::MessageCall;",
                "using veyrun::l10n::MessageEntry;",
                "using veyrun::l10n::MessageFunction;",
                "using veyrun::l10n::MessageLookup;",
                "using veyrun::l10n::reportMissingCase;",
                "using veyrun::l10n::selectCase;",
                "using veyrun::l10n::takesOneForm;", ""]
        # English message functions keep external linkage: the accessors use them.
        local = lang != "en"
        if local:
            out += ["namespace {", ""]
        rows = []
        for key_def in self.specs:
            key = key_def["key"]
            entry = entries.get(key)
            if entry is None:
                continue
            if key_def["params"]:
                if entry["type"] == "text":
                    entry = dict(entry, pieces=self.address(key_def, entry["pieces"]))
                name, body = self.emit_function(lang, key_def, entry)
                out += body
                rows.append((key, None, name))
            else:
                text = "".join(v for _, v in self.address(key_def, entry["pieces"]))
                rows.append((key, text, None))
        if not local:
            out += ["namespace {", ""]
        out += ["struct Row {",
                "  const char16_t* key;",
                "  qsizetype keySize;",
                "  const char16_t* text;",
                "  qsizetype textSize;",
                "  MessageFunction function;",
                "};", "",
                "constexpr Row rows[] = {"]
        for key, text, fn in rows:
            if fn is None:
                out.append(f"    {{{cpp_string(key)}, {utf16_size(key)}, {cpp_string(text)}, "
                           f"{utf16_size(text)}, nullptr}},")
            else:
                out.append(f"    {{{cpp_string(key)}, {utf16_size(key)}, nullptr, 0, &{fn}}},")
        if not rows:
            out.append("    {nullptr, 0, nullptr, 0, nullptr},")
        out += ["};", "",
                "QString rawText(const char16_t* text, qsizetype size) {",
                "  // The table lives for the whole run, so the strings can point into it.",
                "  return text ? QString::fromRawData(reinterpret_cast<const QChar*>(text), size) : QString();",
                "}", "", "}  // namespace", ""]
        out += [f"const MessageLookup& catalogue_{lang}() {{",
                "  // Built on first registration only, then kept for the run.",
                f"  static const MessageLookup catalogue({qstr(lang)}, [] {{",
                "    QHash<QString, MessageEntry> messages;",
                f"    messages.reserve({len(rows)});",
                "    for (const Row& row : rows) {",
                "      if (!row.key) continue;",
                "      messages.insert(rawText(row.key, row.keySize),",
                "                      MessageEntry{rawText(row.text, row.textSize), row.function});",
                "    }",
                "    return messages;", "  }());", "  return catalogue;", "}", "",
                f"}}  // namespace {ns}::catalogues", ""]
        return "\n".join(out)

    def internal_header_name(self):
        return os.path.join(os.path.dirname(self.a.header), "SCatalogues.h")

    def catalogues_cpp(self):
        ns = self.a.namespace
        out = ["// Generated by gen_messages.py from the catalogue data files. Do not edit.",
               f'#include "{self.a.header}"', "",
               '#include "generated/runtime/MessageRegistry.h"',
               f'#include "{self.internal_header_name()}"', "",
               f"namespace {ns} {{", "namespace {", "",
               "using veyrun::l10n::MessageCall;",
               f"using namespace {ns}::catalogues;", ""]
        # English fallbacks of the catalogue-only keys, for look-up by name.
        out.append("struct NamedFallback {")
        out.append("  const char16_t* key;")
        out.append("  const char16_t* text;")
        out.append("  QString (*function)(const MessageCall&);")
        out.append("};")
        out.append("")
        out.append("const NamedFallback namedFallbacks[] = {")
        en = self.catalogues["en"]
        fallbacks = 0
        for key_def in self.specs:
            if key_def.get("accessor", True):
                continue
            entry = en[key_def["key"]]
            fallbacks += 1
            if key_def["params"]:
                out.append(f"    {{{cpp_string(key_def['key'])}, nullptr, &en_m{self.fn_index[key_def['key']]}}},")
            else:
                text = "".join(v for _, v in self.address(key_def, entry["pieces"]))
                out.append(f"    {{{cpp_string(key_def['key'])}, {cpp_string(text)}, nullptr}},")
        if not fallbacks:
            out.append("    {nullptr, nullptr, nullptr},")
        out += ["};", "", "}  // namespace", ""]
        out.append("std::vector<veyrun::l10n::CatalogueSource> S::catalogueTable() {")
        out.append("  return {")
        for lang in self.catalogues:
            out.append(f"      {{{qstr(lang)}, &catalogue_{lang}}},")
        out += ["  };", "}", ""]
        out += ["std::optional<QString> S::lookupByName(const QString& key, const QVariantList& args) {",
                "  if (auto found = veyrun::l10n::MessageRegistry::instance().lookup(key, args)) return found;",
                "  for (const NamedFallback& fallback : namedFallbacks) {",
                "    if (!fallback.key || QStringView(fallback.key) != key) continue;",
                "    if (fallback.function) return fallback.function(MessageCall{args, u\"en\"});",
                "    return QString::fromUtf16(fallback.text);",
                "  }",
                "  return std::nullopt;",
                "}", ""]
        # Accessors: the English builders are the English catalogue's functions,
        # always chosen by the English plural rule.
        for key_def in self.specs:
            if not key_def.get("accessor", True):
                continue
            key = key_def["key"]
            name = ident(key)
            if not key_def["params"]:
                text = "".join(v for _, v in self.address(key_def, en[key]["pieces"]))
                out += [f"QString S::{name}() const {{",
                        f"  return text({qstr(key)}, {qstr(text)});", "}", ""]
                continue
            params = ", ".join(f"{CPP_TYPES[p['type']]} {p['name']}" for p in key_def["params"])
            values = []
            for p in key_def["params"]:
                if p["type"] == "datetime":
                    values.append(f"{p['name']}.toString({qstr(p['pattern'])})")
                elif p["type"] == "any":
                    values.append(p["name"])
                else:
                    values.append(f"QVariant({p['name']})")
            out += [f"QString S::{name}({params}) const {{",
                    f"  const QVariantList args{{{', '.join(values)}}};",
                    f"  return formatted({qstr(key)}, args, &en_m{self.fn_index[key]});", "}", ""]
        out += self.code_table_functions()
        out += [f"}}  // namespace {ns}", ""]
        return "\n".join(out)

    def code_table_signature(self, table):
        return f"QString {table['function']}(std::optional<{CODE_INPUTS[table['input']]}> code)"

    def code_table_functions(self):
        # Each answer goes through S, so a language change shows at the next call.
        out = []
        for table in self.code_tables:
            other = next((r["key"] for r in table["rows"] if r["code"] == "other"), None)
            fallback = f"S().{ident(other)}()" if other else "QString()"
            out.append(f"{self.code_table_signature(table)} {{")
            out.append(f"  if (!code) return {fallback};")
            for r in sorted((r for r in table["rows"] if r["code"] != "other"),
                            key=lambda r: int(r["code"])):
                if table["input"] == "bool":
                    test = "*code" if r["code"] else "!*code"
                else:
                    test = f"*code == {r['code']}"
                out.append(f"  if ({test}) return S().{ident(r['key'])}();")
            out += [f"  return {fallback};", "}", ""]
        return out

    def code_table_decls(self):
        out = []
        for table in self.code_tables:
            out.append(f"// The text of a {table['name']} code in the current language.")
            out.append(f"[[nodiscard]] {self.code_table_signature(table)};")
        return out + ([""] if out else [])

    def accessor_decls(self, qml):
        lines = []
        for key_def in self.specs:
            if not key_def.get("accessor", True):
                continue
            name = ident(key_def["key"])
            if qml:
                if key_def["params"]:
                    params = ", ".join(f"{QML_TYPES[p['type']]} {p['name']}" for p in key_def["params"])
                    args = ", ".join(p["name"] for p in key_def["params"])
                    lines.append(f"  Q_INVOKABLE QString {name}({params}) const {{")
                    lines.append("    dependOnLanguage();")
                    lines.append(f"    return S().{name}({args});")
                    lines.append("  }")
                else:
                    lines.append(f"  Q_PROPERTY(QString {key_def['key']} READ {name} NOTIFY languageChanged)")
                    lines.append(f"  QString {name}() const {{ return S().{name}(); }}")
            else:
                if key_def["params"]:
                    params = ", ".join(f"{CPP_TYPES[p['type']]} {p['name']}" for p in key_def["params"])
                    lines.append(f"  [[nodiscard]] QString {name}({params}) const;")
                else:
                    lines.append(f"  [[nodiscard]] QString {name}() const;")
        return lines

    def header(self):
        ns = self.a.namespace
        return "\n".join([
            "// Generated by gen_messages.py from the catalogue data files. Do not edit.",
            "#pragma once", "",
            "#include <optional>", "#include <vector>", "",
            "#include <QDateTime>", "#include <QString>", "#include <QVariant>", "#include <QVariantList>", "",
            '#include "generated/runtime/AccessorBase.h"',
            '#include "generated/runtime/CatalogueFamily.h"', "",
            f"namespace {ns} {{", "",
            f"// The {self.a.family} family's message accessor: one accessor per key, each",
            "// answering the current language's text and else its own English text. All",
            "// S objects are alike; the answer depends only on the key, the arguments and",
            "// the process-wide lookup state.",
            f"class S : public veyrun::l10n::AccessorBase<S, {self.a.rank}> {{",
            " public:",
            "  // The loader table: the catalogues whose data files exist.",
            "  [[nodiscard]] static std::vector<veyrun::l10n::CatalogueSource> catalogueTable();",
            "  // The text of any key by name (the catalogue-only keys have no accessor);",
            "  // none for a key the family does not have.",
            "  [[nodiscard]] static std::optional<QString> lookupByName(const QString& key,",
            "                                                           const QVariantList& args = {});",
            ""] + self.accessor_decls(False) + ["};", ""] + self.code_table_decls() +
            [f"}}  // namespace {ns}", ""])

    def qml_header(self):
        ns = self.a.namespace
        return "\n".join([
            "// Generated by gen_messages.py from the catalogue data files. Do not edit.",
            "#pragma once", "",
            "#include <QObject>", "#include <QtQml/qqmlregistration.h>", "",
            f'#include "{self.a.header}"', "",
            f"namespace {ns} {{", "",
            "// S for QML: getters as properties that re-evaluate on languageChanged, and",
            "// methods with arguments as invokables.",
            "class SQml : public QObject {",
            "  Q_OBJECT",
            "  QML_NAMED_ELEMENT(S)",
            "  QML_SINGLETON",
            "  Q_PROPERTY(QString language READ language NOTIFY languageChanged)", "",
            " public:",
            "  explicit SQml(QObject* parent = nullptr);",
            "  ~SQml() override;",
            f"  // Registers the QML module {self.a.qml_uri}; once per process is enough.",
            "  static void registerQmlModule();",
            "  // Every live singleton, so the localisation scope can tell them.",
            "  static void notifyLanguageChanged();",
            "  // The current language name.",
            "  [[nodiscard]] QString language() const;", ""] + self.accessor_decls(True) + [
            "", " signals:", "  void languageChanged();", "",
            " private:",
            "  // A binding that calls a method depends on languageChanged as one that",
            "  // reads a getter does, so it re-evaluates when the language changes.",
            "  void dependOnLanguage() const;", "};", "",
            f"}}  // namespace {ns}", ""])

    def qml_cpp(self):
        ns = self.a.namespace
        return "\n".join([
            "// Generated by gen_messages.py from the catalogue data files. Do not edit.",
            f'#include "{self.a.qml_header}"', "",
            "#include <algorithm>", "#include <mutex>", "#include <vector>", "",
            "#include <QMetaProperty>", "#include <QQmlEngine>", "",
            '#include "generated/runtime/MessageRegistry.h"', "",
            f"void qml_register_types_{self.a.qml_uri.replace('.', '_')}();", "",
            f"namespace {ns} {{", "namespace {",
            "std::vector<SQml*>& liveSingletons() {",
            "  static std::vector<SQml*> singletons;",
            "  return singletons;", "}", "}  // namespace", "",
            "SQml::SQml(QObject* parent) : QObject(parent) { liveSingletons().push_back(this); }", "",
            "SQml::~SQml() {",
            "  auto& all = liveSingletons();",
            "  all.erase(std::remove(all.begin(), all.end(), this), all.end());", "}", "",
            "void SQml::registerQmlModule() {",
            "  static std::once_flag once;",
            f"  std::call_once(once, [] {{ qml_register_types_{self.a.qml_uri.replace('.', '_')}(); }});", "}", "",
            "void SQml::notifyLanguageChanged() {",
            "  for (SQml* singleton : liveSingletons()) emit singleton->languageChanged();", "}", "",
            "QString SQml::language() const {",
            "  return veyrun::l10n::MessageRegistry::instance().currentName();", "}", "",
            "void SQml::dependOnLanguage() const {",
            "  static const QMetaProperty language =",
            "      staticMetaObject.property(staticMetaObject.indexOfProperty(\"language\"));",
            "  if (const QQmlEngine* engine = qmlEngine(this)) {",
            "    engine->captureProperty(const_cast<SQml*>(this), language);",
            "  }", "}", "",
            f"}}  // namespace {ns}", ""])


def report_counts(specs, catalogues, raw_nulls):
    for lang, count in raw_nulls.items():
        print(f"gen_messages: messages_{lang}.json: {count} null entries")
    if "zh_HK" in catalogues and "zh_TW" in catalogues:
        per_part = {}
        for key_def in specs:
            hk, tw = catalogues["zh_HK"].get(key_def["key"]), catalogues["zh_TW"].get(key_def["key"])
            if hk is not None and tw is not None and hk != tw:
                per_part[key_def.get("part", "-")] = per_part.get(key_def.get("part", "-"), 0) + 1
        for part in sorted({s.get("part", "-") for s in specs}):
            print(f"gen_messages: part {part}: zh_HK and zh_TW differ in {per_part.get(part, 0)} keys")


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--family", required=True)
    ap.add_argument("--namespace", required=True)
    ap.add_argument("--rank", type=int, required=True)
    ap.add_argument("--keys", required=True)
    ap.add_argument("--data", nargs="+", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--header", required=True, help="include path of the generated S header")
    ap.add_argument("--qml-header", required=True)
    ap.add_argument("--qml-uri", default="Veyrun.L10n", help="URI of the family's QML module")
    ap.add_argument("--agreement-base", default="")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args(argv)

    problems = Problems()
    loaded = load_keys(a.keys, problems)
    specs, tables = loaded if loaded else (None, [])
    catalogues, raw_nulls = {}, {}
    by_key = {s["key"]: s for s in specs or []}
    for path in sorted(a.data):
        base = os.path.basename(path)
        m = re.fullmatch(r"messages_(.+)\.json", base)
        if not m or m.group(1) not in CATALOGUE_NAMES:
            problems.add(path, "-", "file name is not messages_<catalogue>.json for one of the 13 catalogue names")
            continue
        lang = m.group(1)
        data = load_json(path, problems)
        if data is None or specs is None:
            continue
        if not isinstance(data, dict):
            problems.add(path, "-", "not a JSON object of keys")
            continue
        entries, nulls = {}, 0
        for key, value in data.items():
            if not KEY_RE.match(key):
                problems.add(path, key, "key is not made of [A-Za-z0-9_]")
                continue
            key_def = by_key.get(key)
            if key_def is None:
                problems.add(path, key, "not a key of this family")
                continue
            if value is None:
                if lang == "en":
                    problems.add(path, key, "English entry is null")
                nulls += 1
                entries[key] = None
                continue
            entries[key] = check_entry(path, key, key_def, value, lang, problems)
        for key_def in specs:
            if key_def["key"] not in data:
                problems.add(path, key_def["key"], "key missing")
        catalogues[lang] = entries
        raw_nulls[lang] = nulls
    if specs is not None and "en" not in catalogues and not any("messages_en.json" in p for p in a.data):
        problems.add(a.keys, "-", "no English data file")
    if problems.lines:
        for line in problems.lines:
            print(line, file=sys.stderr)
        return 1
    ordered = {lang: catalogues[lang] for lang in CATALOGUE_NAMES if lang in catalogues}
    gen = Generator(a, specs, ordered, tables)
    outputs = {
        "S.h": gen.header(),
        "S.cpp": gen.catalogues_cpp(),
        "SCatalogues.h": gen.internal_header(),
        "SQml.h": gen.qml_header(),
        "SQml.cpp": gen.qml_cpp(),
    }
    for lang in ordered:
        outputs[f"S_{lang}.cpp"] = gen.catalogue_cpp(lang)
    os.makedirs(a.out, exist_ok=True)
    for name, text in outputs.items():
        write_if_changed(os.path.join(a.out, name), text)
    if not a.quiet:
        report_counts(specs, ordered, raw_nulls)
    return 0


if __name__ == "__main__":
    sys.exit(main())
