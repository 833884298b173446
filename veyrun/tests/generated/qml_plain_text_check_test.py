"""Cases of the plain-text rule over QML sources, each a small QML text."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader_def = importlib.util.spec_from_file_location("check", os.path.join(HERE, "qml_plain_text_check.py"))
check = importlib.util.module_from_spec(loader_def)
loader_def.loader.exec_module(check)

FLAGGED = {
    "getter": "Text { text: S.cancel }",
    "qualified singleton": "Label { text: Kavo.S.save }",
    "qualified type": "Controls.Label { text: S.timeDay(2) }",
    "rich text format": "Text { textFormat: Text.RichText; text: S.cancel }",
    "format on the parent only": "Item { textFormat: Text.PlainText\n Text { text: S.cancel } }",
    "format on a child only": "Text { text: S.cancel\n Item { textFormat: Text.PlainText } }",
    "block binding": "Text {\n text: {\n  const n = 2\n  return S.timeDay(n)\n }\n}",
    "conditional": "Text { text: busy ? S.cancel : S.save }",
    "nested in a list": "Column { children: [ Text { text: S.cancel } ] }",
    "as a property value": "Button { contentItem: Text { text: S.save } }",
}

CLEAN = {
    "plain getter": "Text { text: S.cancel; textFormat: Text.PlainText }",
    "format first, multi-line": "Label {\n textFormat: Text.PlainText\n text: Kavo.S.deletePoint(3)\n}",
    "no S": "Text { text: model.name }",
    "S only in a string": 'Text { text: "S.cancel" }',
    "S only in a comment": "Text {\n // text: S.cancel\n text: name\n}",
    "other S-like names": "Text { text: OS.name + BS.x }",
    "a button is no text item": "Button { text: S.save }",
    "S in another property": "Text { color: S.cancel ? 'red' : 'blue'; text: name }",
    "JS block with braces": "Text {\n Component.onCompleted: { if (a) { b() } }\n text: name\n}",
}


class PlainTextRuleTest(unittest.TestCase):
    def test_flagged(self):
        for name, source in FLAGGED.items():
            with self.subTest(name):
                self.assertEqual(len(check.check_text("t.qml", source)), 1, source)

    def test_clean(self):
        for name, source in CLEAN.items():
            with self.subTest(name):
                self.assertEqual(check.check_text("t.qml", source), [], source)

    def test_report_names_file_and_line_and_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "Page.qml")
            with open(path, "w", encoding="utf-8") as f:
                f.write("import QtQuick\nItem {\n  Text { text: S.cancel }\n}\n")
            run = subprocess.run([sys.executable, os.path.join(HERE, "qml_plain_text_check.py"),
                                  folder], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn(f"{path}:3: Text shows S output", run.stdout)


if __name__ == "__main__":
    unittest.main()
