"""Data checks of a translated catalogue against its English one, driven by one rules
file per language (catalogue_rules/<lang>.json). Every finding names the language
and the key; the exit code is 1 when there is one.

A rules file holds:
  language   the catalogue name ("fr"), data file messages_<language>.json
  dictionary the hunspell dictionary ("fr_FR"), or null to skip spelling
  pinned     key -> exact text (plain keys), compared code point by code point
  keepEnglish key -> why the translated text may equal the English one
  differs    key -> why the text may differ from keys whose English text is equal
  words      words hunspell does not know but the texts use (product and technical terms)
  (the glossary beside the data, glossary.md, gives each recurring term's words per language)
  elisions   elided words before an apostrophe ("l", "dell") that are judged with the next one
  script     the writing system every translated text with a letter holds a letter of
             ("cyrillic", "arabic", "japanese", "hangul"), or absent
  scriptAllow key -> why a translated text may hold no letter of the script
  forbidden  list of {"ranges": ["200E", "202A-202E", ...], "what": ..., "except": [keys]}:
             code points no text of the file holds, pinned texts included
  noEdgeBlanks true when no plain text of the file begins or ends with a blank (this
             replaces matching the English text's edge blanks)

With --english-labels FILE the English catalogue itself is checked too: an English text that
only spells out its key's name ("Home Menu Projects" for homeMenuProjects) is a finding for
every key of more than one word whose English text is given (not marked "englishGiven": false
in keys.json), unless FILE ({"keys": [...]}) lists the key as one whose given text is that label
("Select All").
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

BLANKS = " \t\r\n\u00a0"
LETTER = re.compile(r"[^\W\d_]")
PLACEHOLDER = re.compile(r"\{\d+\}")
WORD = re.compile(r"[^\W\d_]+(?:['\u2019][^\W\d_]+)*")
SCRIPTS = {
    "cyrillic": re.compile(r"[\u0400-\u04ff]"),
    "arabic": re.compile(r"[\u0620-\u064a\u066e-\u06d3\u06fa-\u06ff]"),
    # kana (full and half width) or kanji
    "japanese": re.compile(r"[\u3041-\u309f\u30a0-\u30ff\uff66-\uff9f\u3400-\u4dbf\u4e00-\u9fff]"),
    "hangul": re.compile(r"[\uac00-\ud7af\u1100-\u11ff\u3130-\u318f]"),
}


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def label_of(key):
    """The label a key's name spells out: "homeMenuProjects" -> "Home Menu Projects"."""
    text = " ".join(re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+\d*|\d+", key))
    return text[:1].upper() + text[1:]


def english_labels(intl, label_texts):
    keys = {k["key"]: k for k in load(os.path.join(intl, "keys.json"))["keys"]}
    en = load(os.path.join(intl, "messages_en.json"))
    findings = []

    def fail(key, reason):
        findings.append(f"messages_en.json [en] {key}: {reason}")

    for key, entry in keys.items():
        text = en.get(key)
        if entry.get("englishGiven") is False:
            if key in label_texts:
                fail(key, "listed as given but marked \"englishGiven\": false")
        elif text == label_of(key) and " " in text and key not in label_texts:
            fail(key, f"the English text {json.dumps(text)} only spells out the key, "
                      "where its text is given")
    for key in label_texts:
        if key not in keys:
            fail(key, "listed English label is not a key of the key list")
        elif en.get(key) != label_of(key):
            fail(key, "listed as a label, but its English text is not the key's label: "
                      "drop it from the list")
    return findings


def texts_of(value):
    """Every literal text of an entry: a plain text, or each form of a plural or select."""
    if isinstance(value, str):
        return [value]
    if isinstance(value, dict):
        out = [value.get("before", ""), value.get("after", "")]
        if "plural" in value:
            out += [value.get("one", ""), value.get("other", "")]
        else:
            out += list(value.get("cases", {}).values())
        return [t for t in out if isinstance(t, str)]
    return []


def leading(text):
    return text[:len(text) - len(text.lstrip(BLANKS))]


def trailing(text):
    return text[len(text.rstrip(BLANKS)):]


def digit_runs(text):
    # "4,000" and "4.000" hold the one number 4000; placeholders are no numbers.
    text = PLACEHOLDER.sub(" ", text)
    text = re.sub(r"(?<=\d)[,.\u00a0\u202f '](?=\d{3}(?!\d))", "", text)
    return re.findall(r"\d+", text)


class Checker:
    def __init__(self, intl, rules):
        self.rules = rules
        self.lang = rules["language"]
        self.keys = {k["key"]: k for k in load(os.path.join(intl, "keys.json"))["keys"]}
        self.en = load(os.path.join(intl, "messages_en.json"))
        self.path = os.path.join(intl, f"messages_{self.lang}.json")
        self.data = load(self.path)
        self.findings = []

    def fail(self, key, reason):
        self.findings.append(f"{os.path.basename(self.path)} [{self.lang}] {key}: {reason}")

    def plain_keys(self):
        return [k for k, d in self.keys.items() if d["kind"] == "plain"]

    def translated(self, key):
        """Plain keys whose text is the implementer's own translation."""
        return self.keys[key]["kind"] == "plain" and key not in self.rules.get("pinned", {})

    def completeness(self):
        for key in self.keys:
            if key not in self.data or self.data[key] is None:
                self.fail(key, "no entry (null or missing)")
                continue
            english = texts_of(self.en.get(key))
            for i, text in enumerate(texts_of(self.data[key])):
                if text == "" and not (i < len(english) and english[i] == "") and \
                        all(e != "" for e in english):
                    self.fail(key, "empty text where the English one is not")
        for key in self.data:
            if key not in self.keys:
                self.fail(key, "not a key of the key list")

    def pinned(self):
        for key, text in self.rules.get("pinned", {}).items():
            if key not in self.keys:
                self.fail(key, "pinned key is not in the key list")
            elif self.data.get(key) != text:
                self.fail(key, f"is {json.dumps(self.data.get(key), ensure_ascii=False)}, "
                               f"pinned {json.dumps(text, ensure_ascii=False)}")

    def not_english(self):
        keep = self.rules.get("keepEnglish", {})
        for key in self.plain_keys():
            if not self.translated(key) or not isinstance(self.data.get(key), str):
                continue
            text = self.data[key]
            if text == self.en.get(key) and LETTER.search(text) and key not in keep:
                self.fail(key, f"left in English ({json.dumps(text, ensure_ascii=False)})")
        for key in keep:
            if key in self.data and self.data[key] != self.en.get(key):
                self.fail(key, "on the keep-English list but translated: drop it from the list")

    def numbers(self):
        for key in self.plain_keys():
            if not self.translated(key) or not isinstance(self.data.get(key), str):
                continue
            english = self.en.get(key)
            # An English text that is not given only spells out the key's name.
            if not isinstance(english, str) or self.keys[key].get("englishGiven") is False:
                continue
            have = digit_runs(self.data[key])
            for run in digit_runs(english):
                if run in have:
                    have.remove(run)
                else:
                    self.fail(key, f"lost the number {run} of the English text")

    def edges(self):
        for key in self.plain_keys():
            if not self.translated(key) or not isinstance(self.data.get(key), str):
                continue
            text, english = self.data[key], self.en.get(key)
            if not isinstance(english, str) or text == "" or self.rules.get("noEdgeBlanks"):
                continue
            if leading(text) != leading(english) or trailing(text) != trailing(english):
                self.fail(key, f"blanks at its edges differ from the English "
                               f"{json.dumps(english, ensure_ascii=False)}")

    def consistency(self):
        differs = self.rules.get("differs", {})
        groups = {}
        for key in self.plain_keys():
            english = self.en.get(key)
            if isinstance(english, str) and key not in differs:
                groups.setdefault(english, []).append(key)
        for english, keys in groups.items():
            first = keys[0]
            for key in keys[1:]:
                if self.data.get(key) != self.data.get(first):
                    self.fail(key, f"reads {json.dumps(self.data.get(key), ensure_ascii=False)} where "
                                   f"{first} reads {json.dumps(self.data.get(first), ensure_ascii=False)} "
                                   f"(both {json.dumps(english)} in English)")

    def glossary_forms(self):
        """The language's forms of each glossary term, from the table beside the data;
        none when the table has no column for the language."""
        path = os.path.join(os.path.dirname(self.path), "glossary.md")
        if not os.path.exists(path):
            return {}
        with open(path, encoding="utf-8") as f:
            rows = [[c.strip() for c in line.strip().strip("|").split("|")]
                    for line in f if line.startswith("|") and not line.startswith("|---")]
        if not rows:
            return {}
        column = next((i for i, h in enumerate(rows[0]) if h.endswith(f"({self.lang})")), None)
        if column is None:
            return {}
        terms = {}
        for row in rows[1:]:
            cell = row[column]
            forms = [f.strip() for f in re.sub(r"\(.*?\)", "", cell).split("/")]
            forms += re.findall(r"\(([^)]*)\)", cell)
            terms[row[0]] = [f.lower() for f in forms if f.strip()]
        return terms

    def glossary(self):
        for term, forms in self.glossary_forms().items():
            pattern = re.compile(r"\b" + re.escape(term) + r"\b", re.IGNORECASE)
            for key in self.plain_keys():
                english = self.en.get(key)
                if not self.translated(key) or not isinstance(english, str) or \
                        self.keys[key].get("englishGiven") is False or not pattern.search(english):
                    continue
                text = self.data.get(key)
                if isinstance(text, str) and not any(f in text.lower() for f in forms):
                    self.fail(key, f"names \"{term}\" without the glossary's word ({' / '.join(forms)})")

    def script(self):
        name = self.rules.get("script")
        if not name:
            return
        letter = SCRIPTS[name]
        allow = self.rules.get("scriptAllow", {})
        for key in self.plain_keys():
            text = self.data.get(key)
            if not self.translated(key) or not isinstance(text, str) or key in allow:
                continue
            if LETTER.search(PLACEHOLDER.sub(" ", text)) and not letter.search(text):
                self.fail(key, f"holds no {name} letter ({json.dumps(text, ensure_ascii=False)})")
        for key in allow:
            text = self.data.get(key)
            if isinstance(text, str) and letter.search(text):
                self.fail(key, f"on the script allow-list but holds a {name} letter: drop it")

    def forbidden(self):
        for rule in self.rules.get("forbidden", []):
            spans = []
            for r in rule["ranges"]:
                low, _, high = r.partition("-")
                spans.append((int(low, 16), int(high or low, 16)))
            excepted = set(rule.get("except", []))
            for key, value in self.data.items():
                if key in excepted:
                    continue
                for text in texts_of(value):
                    bad = sorted({c for c in text if any(a <= ord(c) <= b for a, b in spans)})
                    if bad:
                        marks = ", ".join(f"U+{ord(c):04X}" for c in bad)
                        self.fail(key, f"holds {marks} ({rule.get('what', 'forbidden')})")

    def edge_blanks(self):
        if not self.rules.get("noEdgeBlanks"):
            return
        for key in self.plain_keys():
            text = self.data.get(key)
            if isinstance(text, str) and (leading(text) or trailing(text)):
                self.fail(key, f"begins or ends with a blank ({json.dumps(text, ensure_ascii=False)})")

    def words_of(self, text):
        """The words of a text that a dictionary can judge: elided articles dropped,
        acronyms, single letters and mixed-case names left out."""
        elided = {e.lower() for e in self.rules.get("elisions", [])}
        out = []
        for word in WORD.findall(PLACEHOLDER.sub(" ", text)):
            parts = re.split(r"['\u2019]", word)
            while len(parts) > 1 and parts[0].lower() in elided:
                parts = parts[1:]
            word = "'".join(parts)
            if len(word) < 2 or word.isupper() or any(c.isupper() for c in word[1:]):
                continue
            out.append(word)
        return out

    def spelling(self, hunspell):
        dictionary = self.rules.get("dictionary")
        if not dictionary:
            return
        if not hunspell:
            self.fail("-", "hunspell is not installed (scripts/install-deps)")
            return
        allowed = {w.lower() for w in self.rules.get("words", [])}
        asked = []
        for key in self.plain_keys():
            if self.translated(key) and isinstance(self.data.get(key), str):
                asked += [(key, w) for w in self.words_of(self.data[key]) if w.lower() not in allowed]
        # Pipe mode, one word a line ("^" keeps a line from being read as a command):
        # each line is answered by one result line and a blank line.
        proc = subprocess.run([hunspell, "-i", "utf-8", "-d", dictionary, "-a"],
                              input="".join(f"^{w}\n" for _, w in asked),
                              capture_output=True, text=True, encoding="utf-8")
        if proc.returncode != 0:
            self.fail("-", f"hunspell -d {dictionary} failed: {proc.stderr.strip()}")
            return
        answers = [line for line in proc.stdout.split("\n")[1:] if line != ""]
        if len(answers) != len(asked):
            self.fail("-", f"hunspell answered {len(answers)} of {len(asked)} words")
            return
        for (key, word), answer in zip(asked, answers):
            if answer[:1] in "&#":
                self.fail(key, f"unknown word {word!r}")

    def run(self, hunspell):
        self.completeness()
        self.pinned()
        self.not_english()
        self.numbers()
        self.edges()
        self.consistency()
        self.glossary()
        self.script()
        self.forbidden()
        self.edge_blanks()
        self.spelling(hunspell)
        return self.findings


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("intl", help="the catalogue data folder")
    ap.add_argument("rules", nargs="*", help="rules files, one per language, or folders of them")
    ap.add_argument("--hunspell", default=shutil.which("hunspell"))
    ap.add_argument("--english-labels", help="keys whose given English text is their label")
    a = ap.parse_args(argv)
    paths = []
    for path in a.rules:
        if os.path.isdir(path):
            paths += sorted(os.path.join(path, n) for n in os.listdir(path) if n.endswith(".json"))
        else:
            paths.append(path)
    findings = []
    if a.english_labels:
        findings += english_labels(a.intl, set(load(a.english_labels)["keys"]))
    for path in paths:
        findings += Checker(a.intl, load(path)).run(a.hunspell)
    for line in findings:
        print(line)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
