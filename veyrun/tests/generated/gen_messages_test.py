"""The message generator against small fixture data files, one per kind of damage."""
import contextlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.environ.get("VEYRUN_GEN_MESSAGES") or os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "cmake", "gen_messages.py")

KEYS = {"keys": [
    {"key": "cancel", "kind": "plain", "params": [], "accessor": True, "part": "a"},
    {"key": "timeDay", "kind": "plural", "params": [{"name": "count", "type": "num"}],
     "accessor": True, "part": "a"},
    {"key": "pick", "kind": "select", "params": [{"name": "kind", "type": "text"}],
     "accessor": True, "part": "a"},
    {"key": "sync", "kind": "interpolation",
     "params": [{"name": "a", "type": "text"}, {"name": "b", "type": "text"}],
     "accessor": True, "part": "a", "mayOmit": ["zh_CN"]},
]}
EN = {"cancel": "Cancel", "timeDay": {"plural": 1, "one": "1 day", "other": "{1} days"},
      "pick": {"select": 1, "cases": {"a": "A", "other": "O"}}, "sync": "{1}/{2}"}


class GeneratorTest(unittest.TestCase):
    def run_generator(self, files):
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for name, content in files.items():
                path = os.path.join(d, name)
                with open(path, "wb") as f:
                    f.write(content if isinstance(content, bytes) else content.encode("utf-8"))
                if name != "keys.json":
                    paths.append(path)
            out = os.path.join(d, "out")
            proc = subprocess.run(
                [sys.executable, GENERATOR, "--family", "t", "--namespace", "t", "--rank", "0",
                 "--keys", os.path.join(d, "keys.json"), "--data", *paths, "--out", out,
                 "--header", "S.h", "--qml-header", "SQml.h"],
                capture_output=True, text=True)
            generated = os.path.isdir(out) and os.listdir(out)
            return proc, generated

    def files(self, **extra):
        base = {"keys.json": json.dumps(KEYS), "messages_en.json": json.dumps(EN)}
        base.update(extra)
        return base

    def test_valid_data_generates_and_counts_nulls(self):
        zh = dict(EN, cancel=None, sync="{1}")
        proc, generated = self.run_generator(self.files(**{"messages_zh_CN.json": json.dumps(zh)}))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(generated)
        self.assertIn("messages_zh_CN.json: 1 null entries", proc.stdout)

    def test_errors_name_file_key_and_reason_and_generate_nothing(self):
        cases = [
            ("missing", {k: v for k, v in EN.items() if k != "cancel"}, "cancel: key missing"),
            ("twice", '{"cancel":"A","cancel":"B","timeDay":{"plural":1,"one":"1","other":"{1}"},'
                      '"pick":{"select":1,"cases":{"a":"A"}},"sync":"{1}{2}"}', "cancel: key given twice"),
            ("extra", dict(EN, bogus="x"), "bogus: not a key of this family"),
            ("null english", dict(EN, cancel=None), "cancel: English entry is null"),
            ("foreign placeholder", dict(EN, sync="{1}{3}"), "sync: text: placeholder {3}"),
            ("left out", dict(EN, sync="{1}"), "sync: leaves out argument 2"),
            ("plural forms", dict(EN, timeDay={"plural": 1, "one": "x", "few": "y"}), "timeDay: a plural"),
            ("select cases", dict(EN, pick={"select": 1, "cases": {}}), 'pick: a select needs its "cases"'),
            ("lone brace", dict(EN, cancel="a{b"), "cancel: text: a lone '{'"),
            ("bad key", dict(EN, **{"can cel": "x"}), "can cel: key is not made of"),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                content = data if isinstance(data, str) else json.dumps(data)
                proc, generated = self.run_generator(self.files(**{"messages_en.json": content}))
                self.assertEqual(proc.returncode, 1)
                self.assertIn("messages_en.json: " + expected, proc.stderr)
                self.assertFalse(generated)

    def test_invalid_utf8_and_unknown_catalogue_name(self):
        proc, generated = self.run_generator(self.files(**{"messages_zh_CN.json": b'{"cancel": "\xff"}'}))
        self.assertIn("messages_zh_CN.json: -: not valid UTF-8", proc.stderr)
        self.assertFalse(generated)
        proc, _ = self.run_generator(self.files(**{"messages_pt.json": json.dumps(EN)}))
        self.assertIn("messages_pt.json: -: file name", proc.stderr)

    def test_omission_allowed_only_where_the_key_list_says(self):
        proc, _ = self.run_generator(self.files(**{"messages_zh_CN.json": json.dumps(dict(EN, sync="x"))}))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        proc, _ = self.run_generator(self.files(**{"messages_zh_TW.json": json.dumps(dict(EN, sync="x"))}))
        self.assertIn("messages_zh_TW.json: sync: leaves out argument 1", proc.stderr)

    def keys_with_tables(self, rows, tables=None):
        """The fixture key list with a code table over "cancel" and a second plain key."""
        keys = json.loads(json.dumps(KEYS))
        keys["keys"].append({"key": "other", "kind": "plain", "params": [], "accessor": True,
                             "part": "b"})
        keys["keys"].append({"key": "again", "kind": "plain", "params": [], "accessor": True,
                             "part": "a"})
        keys["tables"] = tables if tables is not None else [
            {"name": "state", "part": "a", "kind": "code", "input": "int", "function": "stateText"},
            {"name": "bits", "part": "a", "kind": "flags"}]
        for key, row in rows:
            next(k for k in keys["keys"] if k["key"] == key).setdefault("rows", []).append(row)
        return self.files(**{"keys.json": json.dumps(keys),
                             "messages_en.json": json.dumps(dict(EN, other="Other", again="Again"))})

    def test_code_table_becomes_a_function_through_the_accessors(self):
        proc, generated = self.run_generator(self.keys_with_tables(
            [("cancel", {"table": "state", "code": 0}), ("again", {"table": "state", "code": "other"}),
             ("cancel", {"table": "bits", "position": 1, "mask": "0x10"})]))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(generated)

    def test_table_errors_name_the_key_list_and_the_key(self):
        cases = [
            ("duplicate code", [("cancel", {"table": "state", "code": 1}),
                                ("again", {"table": "state", "code": 1})],
             "keys.json: again: ", "code 1 given twice in table state"),
            ("two fallbacks", [("cancel", {"table": "state", "code": "other"}),
                               ("again", {"table": "state", "code": "other"})],
             "keys.json: again: ", "code 'other' given twice in table state"),
            ("parameters", [("timeDay", {"table": "state", "code": 1})],
             "keys.json: timeDay: ", "needs an accessor without parameters"),
            ("unknown table", [("cancel", {"table": "stat", "code": 1})],
             "keys.json: cancel: ", "unknown table stat"),
            ("outside the part", [("other", {"table": "state", "code": 2})],
             "keys.json: other: ", "outside the part of table state"),
            ("duplicate mask", [("cancel", {"table": "bits", "position": 1, "mask": "0x1"}),
                                ("again", {"table": "bits", "position": 2, "mask": "0x1"})],
             "keys.json: again: ", "mask 0x1 given twice in table bits"),
            ("mask form", [("cancel", {"table": "bits", "position": 1, "mask": "16"})],
             "keys.json: cancel: ", "a row of table bits needs"),
        ]
        for name, rows, where, reason in cases:
            with self.subTest(name):
                proc, generated = self.run_generator(self.keys_with_tables(rows))
                self.assertEqual(proc.returncode, 1)
                line = next((l for l in proc.stderr.splitlines() if reason in l), "")
                self.assertIn(where, line, proc.stderr)
                self.assertFalse(generated)

    def test_a_function_name_may_not_be_a_key(self):
        tables = [{"name": "state", "part": "a", "kind": "code", "input": "int",
                   "function": "cancel"}]
        proc, generated = self.run_generator(self.keys_with_tables([], tables))
        self.assertEqual(proc.returncode, 1)
        self.assertIn("keys.json: state: a code table needs", proc.stderr)
        self.assertFalse(generated)


class LiteralTest(unittest.TestCase):
    """Control characters inside a text, as a catalogue may hold (six carriage
    returns), followed by letters that a hex escape would read as its digits."""

    def test_control_characters_compile_to_their_own_code_units(self):
        compiler = shutil.which("c++")
        if not compiler:
            self.skipTest("no C++ compiler")
        import importlib.util
        spec = importlib.util.spec_from_file_location("gen_messages", GENERATOR)
        gen = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(gen)
        text = "IP...\r\r\rBeef\x01fa\x7f1\"\\\n\u00e9"
        codes = ", ".join(str(ord(c)) for c in text)
        source = ("#include <array>\n#include <string_view>\n"
                  f"constexpr std::u16string_view lit = {gen.cpp_string(text)};\n"
                  f"constexpr std::array<char16_t, {len(text)}> codes{{{codes}}};\n"
                  "static_assert(lit.size() == codes.size());\n"
                  "constexpr bool same() { for (std::size_t i = 0; i < codes.size(); ++i) "
                  "if (lit[i] != codes[i]) return false; return true; }\n"
                  "static_assert(same());\n")
        proc = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-x", "c++", "-"],
                              input=source, capture_output=True, text=True)
        self.assertEqual(proc.returncode, 0, proc.stderr + source)


MODULE_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kavo", "l10n")
MODULE_FILES = ["messages_en.json", "messages_zh_CN.json", "messages_zh_HK.json",
                "messages_zh_TW.json"] + [
                    f"messages_{language}.json"
                    for language in ["uk", "ru", "ko", "ja", "it", "fr", "es", "de", "ar"]
                    if os.path.exists(os.path.join(MODULE_DATA, f"messages_{language}.json"))]


class ModuleDataTest(unittest.TestCase):
    """The RTK module's real data files, as the build hands them over, and copies of
    them with one entry damaged."""

    def run_on_module(self, damage=None):
        with tempfile.TemporaryDirectory() as d:
            for name in ["keys.json"] + MODULE_FILES:
                shutil.copy(os.path.join(MODULE_DATA, name), d)
            if damage:
                name, change = damage
                path = os.path.join(d, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(change(text))
            out = os.path.join(d, "out")
            proc = subprocess.run(
                [sys.executable, GENERATOR, "--family", "module", "--namespace", "kavo::l10n",
                 "--rank", "1", "--keys", os.path.join(d, "keys.json"), "--data",
                 *[os.path.join(d, n) for n in MODULE_FILES], "--out", out,
                 "--header", "S.h", "--qml-header", "SQml.h"],
                capture_output=True, text=True)
            return proc, os.path.isdir(out) and os.listdir(out)

    def test_every_file_is_complete_and_the_traditional_ones_differ_in_two_keys(self):
        proc, generated = self.run_on_module()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(generated)
        for name in MODULE_FILES:
            self.assertIn(f"{name}: 0 null entries", proc.stdout)
        self.assertIn("part 15.102: zh_HK and zh_TW differ in 2 keys", proc.stdout)

    def test_a_damaged_file_stops_the_build_naming_the_key(self):
        def as_json(change):
            def apply(text):
                data = json.loads(text)
                change(data)
                return json.dumps(data, ensure_ascii=False)
            return apply

        cases = [
            ("missing", "messages_zh_TW.json", as_json(lambda d: d.pop("apply")),
             "apply: key missing"),
            ("extra", "messages_zh_CN.json", as_json(lambda d: d.update(applyAll="x")),
             "applyAll: not a key of this family"),
            ("twice", "messages_zh_HK.json",
             lambda t: t.replace('\n "apply":', '\n "apply": "x",\n "apply":', 1),
             "apply: key given twice"),
            ("second argument", "messages_zh_TW.json",
             as_json(lambda d: d.update(connectKavo="連接{1}{2}")),
             "connectKavo: text: placeholder {2}"),
            ("fixed text", "messages_zh_CN.json",
             as_json(lambda d: d.update(deletePoint="删除坐标点？")),
             "deletePoint: leaves out argument 1"),
            ("english null", "messages_en.json", as_json(lambda d: d.update(pdop=None)),
             "pdop: English entry is null"),
            ("missing in Japanese", "messages_ja.json", as_json(lambda d: d.pop("deletePoint")),
             "deletePoint: key missing"),
            ("placeholder in a Russian fixed text", "messages_ru.json",
             as_json(lambda d: d.update(pdop="PDOP {1}")),
             "pdop: text: placeholder {1} is not an argument of the key"),
            ("function under another key", "messages_de.json",
             as_json(lambda d: d.update(connectKavo="Verbindung herstellen")),
             "connectKavo: leaves out argument 1"),
        ]
        for name, file, change, expected in cases:
            with self.subTest(name):
                proc, generated = self.run_on_module((file, change))
                self.assertEqual(proc.returncode, 1, proc.stdout)
                self.assertIn(f"{file}: {expected}", proc.stderr)
                self.assertFalse(generated)

    def test_a_chinese_null_shows_in_the_summary(self):
        proc, _ = self.run_on_module(
            ("messages_zh_CN.json", lambda t: t.replace('"pdop": "PDOP"', '"pdop": null', 1)))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertIn("messages_zh_CN.json: 1 null entries", proc.stdout)



KIND_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kind_fixtures")
APP_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "generated", "intl")


def run_on(keys, data, replace=None):
    """The generator on a key list and data files; replace maps a data file's base
    name to the text that stands in for it."""
    with tempfile.TemporaryDirectory() as d:
        paths = []
        for path in data:
            target = os.path.join(d, os.path.basename(path))
            if replace and os.path.basename(path) in replace:
                with open(target, "w", encoding="utf-8") as f:
                    f.write(replace[os.path.basename(path)])
            else:
                shutil.copy(path, target)
            paths.append(target)
        out = os.path.join(d, "out")
        proc = subprocess.run(
            [sys.executable, GENERATOR, "--family", "t", "--namespace", "t", "--rank", "0",
             "--keys", keys, "--data", *paths, "--out", out, "--header", "S.h",
             "--qml-header", "SQml.h"], capture_output=True, text=True)
        return proc, os.path.isdir(out) and os.listdir(out)


class KindByCatalogueTest(unittest.TestCase):
    """Each catalogue's formatted entries against the kind the key list gives them
    there: the English kind, or the one a row names for the language."""

    def fixture(self, case):
        folder = os.path.join(KIND_FIXTURES, case)
        return [os.path.join(KIND_FIXTURES, "messages_en.json")] + sorted(
            os.path.join(folder, n) for n in os.listdir(folder))

    def test_named_kinds_are_accepted_and_a_row_may_wait_for_its_language(self):
        # ja writes the count without a plural, de leaves the toast's argument out;
        # the ko row has no data file yet.
        proc, generated = run_on(os.path.join(KIND_FIXTURES, "keys.json"), self.fixture("valid"))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(generated)

    def test_an_entry_of_another_kind_stops_the_build(self):
        cases = [
            ("plural_as_text", "messages_de.json: timeDay: kind plural expected, interpolation found"),
            ("argument_left_out", "messages_ko.json: note: leaves out argument 1, which the key "
                                  "list does not allow in ko (kind interpolation expected, fixed found)"),
            ("fixed_shows_argument", "messages_de.json: toast: shows every argument, which a fixed "
                                     "text of de does not (kind fixed expected, interpolation found)"),
            ("select_as_text", "messages_de.json: pick: kind select expected, interpolation found"),
        ]
        for case, expected in cases:
            with self.subTest(case):
                proc, generated = run_on(os.path.join(KIND_FIXTURES, "keys.json"), self.fixture(case))
                self.assertEqual(proc.returncode, 1)
                self.assertIn(expected, proc.stderr)
                self.assertEqual(len(proc.stderr.strip().splitlines()), 1, proc.stderr)
                self.assertFalse(generated)

    def test_a_row_naming_no_catalogue_or_a_plain_kind_is_refused(self):
        with open(os.path.join(KIND_FIXTURES, "keys.json"), encoding="utf-8") as f:
            base = json.load(f)
        cases = [
            ("pt", "interpolation", "timeDay", 'keys.json: timeDay: "kindIn" names pt'),
            ("en", "interpolation", "timeDay", 'keys.json: timeDay: "kindIn" names en'),
            ("ja", "plain", "timeDay", "keys.json: timeDay: kind plain in ja"),
            ("ja", "interpolation", "cancel", "keys.json: cancel: kind interpolation in ja"),
            ("de", "interpolation", "toast", "keys.json: toast: de is both in"),
        ]
        for lang, kind, key, expected in cases:
            with self.subTest(f"{key} {lang} {kind}"):
                keys = json.loads(json.dumps(base))
                row = next(k for k in keys["keys"] if k["key"] == key)
                row.setdefault("kindIn", {})[lang] = kind
                with tempfile.TemporaryDirectory() as d:
                    path = os.path.join(d, "keys.json")
                    with open(path, "w", encoding="utf-8") as f:
                        json.dump(keys, f)
                    proc, generated = run_on(path, self.fixture("valid"))
                self.assertEqual(proc.returncode, 1)
                self.assertIn(expected, proc.stderr)
                self.assertFalse(generated)


class AppDataKindTest(unittest.TestCase):
    """The app's real key list and every app catalogue present, as the build hands
    them over, and copies with one entry of another kind."""

    def app_files(self):
        return sorted(os.path.join(APP_DATA, n) for n in os.listdir(APP_DATA)
                      if re.fullmatch(r"messages_.+\.json", n))

    def damaged(self, name, key, value):
        with open(os.path.join(APP_DATA, name), encoding="utf-8") as f:
            data = json.load(f)
        self.assertIn(key, data)
        data[key] = value
        return {name: json.dumps(data, ensure_ascii=False)}

    def test_every_catalogue_present_passes(self):
        proc, generated = run_on(os.path.join(APP_DATA, "keys.json"), self.app_files())
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(generated)
        for path in self.app_files():
            self.assertIn(f"{os.path.basename(path)}: 0 null entries", proc.stdout)

    def test_an_entry_against_its_row_names_file_key_and_kinds(self):
        cases = [
            ("messages_de.json", "timeDay", "{1} Tage", "timeDay: kind plural expected, interpolation found"),
            ("messages_de.json", "toastDeviceNotConnect", "Das Gerät {1} ist nicht verbunden.",
             "toastDeviceNotConnect: shows every argument, which a fixed text of de does not "
             "(kind fixed expected, interpolation found)"),
            ("messages_es.json", "projectListDownloadDeviceWorking",
             "No se pueden sincronizar proyectos cuando {1} está trabajando",
             "projectListDownloadDeviceWorking: shows every argument, which a fixed text of es"),
            ("messages_fr.json", "dialogAddDeviceContent", "Ajoutez - vous Device {1}?",
             "dialogAddDeviceContent: leaves out argument 2, which the key list does not allow in fr"),
            ("messages_it.json", "aboutPage", "About {2}",
             "aboutPage: text: placeholder {2} is not an argument of the key"),
            ("messages_zh_CN.json", "firmwareUpgradeDownloadNeeded", "发现新固件，请立即下载更新。",
             "firmwareUpgradeDownloadNeeded: leaves out argument 1, which the key list does not "
             "allow in zh_CN (kind interpolation expected, fixed found)"),
            ("messages_ru.json", "timeDay", "{1} дня", "timeDay: kind plural expected, interpolation found"),
            ("messages_uk.json", "settingsPageDeviceUsbModeType", "usb-net ",
             "settingsPageDeviceUsbModeType: kind switch expected, fixed found"),
            ("messages_ko.json", "connectPellar", "{1} Wi-Fi를 연결하십시오.",
             "connectPellar: shows every argument, which a fixed text of ko does not "
             "(kind fixed expected, interpolation found)"),
            ("messages_ja.json", "timeMinute", {"plural": 1, "one": "1分", "other": "{1}分"},
             "timeMinute: kind interpolation expected, plural found"),
            ("messages_ar.json", "timeHour", {"plural": 1, "one": "1كم ساعة", "other": "{1}كم ساعة"},
             "timeHour: kind interpolation expected, plural found"),
        ]
        present = {os.path.basename(p) for p in self.app_files()}
        for name, key, value, expected in cases:
            if name not in present:
                continue
            with self.subTest(f"{name} {key}"):
                proc, generated = run_on(os.path.join(APP_DATA, "keys.json"), self.app_files(),
                                         self.damaged(name, key, value))
                self.assertEqual(proc.returncode, 1)
                self.assertIn(f"{name}: {expected}", proc.stderr)
                self.assertFalse(generated)


if __name__ == "__main__":
    unittest.main()
