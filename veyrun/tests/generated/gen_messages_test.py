"""The message generator against small fixture data files, one per kind of damage."""
import contextlib
import io
import json
import os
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


if __name__ == "__main__":
    unittest.main()
