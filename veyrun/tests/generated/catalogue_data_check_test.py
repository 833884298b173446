"""The translated-catalogue data check against copies of the real data, one damage per case."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "catalogue_data_check.py")
RULES = os.path.join(HERE, "catalogue_rules")
LABELS = os.path.join(HERE, "english_labels.json")
INTL = os.environ.get("VEYRUN_INTL_DIR") or os.path.join(HERE, "..", "..", "generated", "intl")


def run_check(intl, *rules):
    return subprocess.run([sys.executable, CHECK, intl, *rules], capture_output=True, text=True)


class DataCheckTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.intl = os.path.join(self.dir, "intl")
        self.fresh()

    def fresh(self):
        shutil.rmtree(self.intl, ignore_errors=True)
        shutil.copytree(INTL, self.intl)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def rules(self, lang):
        return os.path.join(RULES, f"{lang}.json")

    def damage(self, lang, key, value):
        path = os.path.join(self.intl, f"messages_{lang}.json")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.assertIn(key, data)
        data[key] = value
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False, indent=1)

    def assertFinding(self, lang, key, reason):
        proc = run_check(self.intl, self.rules(lang))
        self.assertEqual(proc.returncode, 1, proc.stdout)
        lines = [l for l in proc.stdout.splitlines() if f"messages_{lang}.json [{lang}] {key}:" in l]
        self.assertTrue(lines, proc.stdout)
        self.assertIn(reason, " ".join(lines))

    def test_the_landed_catalogues_pass(self):
        proc = run_check(self.intl, *(self.rules(l) for l in ("it", "fr", "es", "de", "ru", "uk", "ar", "ja", "ko")))
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)

    def english_findings(self, listed=LABELS):
        proc = subprocess.run([sys.executable, CHECK, self.intl, "--english-labels", listed],
                              capture_output=True, text=True)
        return proc.returncode, [l for l in proc.stdout.splitlines() if "[en]" in l]

    def test_an_english_text_that_only_spells_out_its_given_key_is_named(self):
        self.assertEqual(self.english_findings(), (0, []))
        cases = [("homeMenuProjects", "Home Menu Projects"),
                 ("settingsPageDeviceDetectSdCard", "Settings Page Device Detect Sd Card"),
                 ("addDevicePageNfcConnect1", "Add Device Page Nfc Connect1")]
        for key, label in cases:
            with self.subTest(key=key):
                self.fresh()
                self.damage("en", key, label)
                code, lines = self.english_findings()
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(f"[en] {key}: the English text \"{label}\" only spells out", lines[0])

    def test_labels_of_keys_whose_text_is_not_given_or_is_the_label_pass(self):
        # Marked not given: the label stands in for a text nobody gave.
        self.assertEqual(self.english_findings()[0], 0)
        with open(os.path.join(self.intl, "messages_en.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["slamWorkPageDialogStopWork"],
                             "Slam Work Page Dialog Stop Work")
        # A listed key whose text is no longer its label is named, so the list stays true.
        self.damage("en", "selectAll", "Select everything")
        code, lines = self.english_findings()
        self.assertEqual(code, 1)
        self.assertTrue(any("[en] selectAll: listed as a label" in l for l in lines), lines)

    def test_damaged_entries_are_named_by_language_and_key(self):
        with open(os.path.join(INTL, "messages_en.json"), encoding="utf-8") as f:
            en = json.load(f)
        cases = [
            ("fr", "settingsPage", None, "no entry"),
            ("fr", "settingsPage", en["settingsPage"], "left in English"),
            ("es", "back", "", "empty text"),
            ("it", "requestStatus101", "Troppi tentativi non riusciti. Riprovare tra qualche minuto",
             "lost the number 5"),
            ("it", "dialogDeviceSdCardShortageContent", "Memoria insufficiente.", "lost the number 4"),
            ("es", "settingPageCameraParamsLabelOnOff", "ENCENDIDO/APAGADO:", "blanks at its edges"),
            ("fr", "aboutPageCurrent", " Version actuelle", "blanks at its edges"),
            ("fr", "devUpgradePageCurrent", "Version courante", "where aboutPageCurrent reads"),
            ("es", "settingsPage", "Ajustez", "unknown word"),
            ("fr", "deviceInfoSdCard", "Mémoire", "without the glossary's word"),
            ("it", "desktopHomeTitle", "Anteprima della nube di punti", "point cloud"),
            ("de", "settingsPage", None, "no entry"),
            ("de", "back", "", "empty text"),
            ("de", "aboutPageCurrent", en["aboutPageCurrent"], "left in English"),
            ("de", "settingsPage", "Einstelungen", "unknown word"),
            ("de", "sorvikErrorLidarTimeSync", "Lidar: Fehler bei der Zeitsynchronisierung",
             "blanks at its edges"),
            ("ru", "settingsPage", None, "no entry"),
            ("uk", "back", "", "empty text"),
            ("ru", "settingsPage", "Settings", "left in English"),
            ("ru", "deviceInfo", "Device Info", "holds no cyrillic letter"),
            ("uk", "deviceInfo", "Device Info", "holds no cyrillic letter"),
            ("ru", "settingsPage", "Настройки\u200f", "U+200F"),
            ("uk", "settingsPage", "\u2066Налаштування\u2069", "U+2066, U+2069"),
            ("uk", "dialogUnsaved", "Незбережені зміни\nзараз", "line break"),
            ("uk", "sorvikInfoRunStateMemuUse", "Використання пам\u2019яті", "U+2019"),
            ("uk", "sorvikInfoRunStateMemuUse", "Використання пам\u02bcяті", "U+02BC"),
            ("ru", "requestStatus102", "Неверный пороль", "unknown word"),
            ("uk", "requestStatus102", "Невірний пороль", "unknown word"),
            ("ru", "deviceInfoSdCard", "Диск", "without the glossary's word"),
            ("ru", "projectListSyncSyncing", "Синхронизация\u2026", "one-character ellipsis"),
            ("uk", "projectListSyncSyncing", "Синхронізація\u2026", "one-character ellipsis"),
            ("ar", "settingsPage", None, "no entry"),
            ("ja", "back", "", "empty text"),
            ("ko", "settingsPage", "Settings", "pinned"),
            ("ar", "deviceInfo", "Device Info", "holds no arabic letter"),
            ("ja", "deviceInfo", "Device Info", "holds no japanese letter"),
            ("ko", "deviceInfo", "Device Info", "holds no hangul letter"),
            ("ar", "deviceInfo", "معلومات الجهاز\u200f", "U+200F"),
            ("ar", "deviceInfo", "\u2067معلومات الجهاز\u2069", "U+2067, U+2069"),
            ("ar", "deviceInfo", "معلومات\u200b الجهاز", "U+200B"),
            ("ar", "deviceInfo", "\ufee3\ufecc\ufee0\ufeee\ufee3\ufe8e\ufe97", "presentation form"),
            ("ar", "deviceModelTripleFailure", "فشل الحصول على حالة الجهاز \u0663 مرات متتالية",
             "Arabic-Indic digit"),
            ("ar", "deviceModelTripleFailure", "فشل الحصول على حالة الجهاز \u06f3 مرات متتالية",
             "Arabic-Indic digit"),
            ("ar", "deviceInfo", "معلومات\nالجهاز", "line break"),
            ("ar", "dialogUnsavedContent", "بعض التغييرات لم تتم معالجتها . هل تريد الحفظ الآن ?",
             "Latin comma, semicolon or question mark"),
            ("ja", "deviceInfo", "デバイス情報 ", "begins or ends with a blank"),
            ("ja", "startWorkCountDownNoteStill1", "1：スキャナを動かさないでください ",
             "begins or ends with a blank"),
            ("ja", "settingsPage", "\u200e設定", "U+200E"),
            ("ko", "deviceInfo", "장치 정보。", "full-width form, CJK punctuation or ideograph"),
            ("ko", "deviceInfo", "장치 情報", "full-width form, CJK punctuation or ideograph"),
            ("ko", "deviceInfo", "장치 정보！", "full-width form, CJK punctuation or ideograph"),
            ("ko", "deviceInfo", "장치\u200d정보", "U+200D"),
        ]
        for lang, key, value, reason in cases:
            with self.subTest(lang=lang, key=key, reason=reason):
                self.fresh()
                self.damage(lang, key, value)
                self.assertFinding(lang, key, reason)

    def test_pinned_texts_are_compared_code_point_by_code_point(self):
        cases = [
            ("fr", "deviceInfoSsid", "SSID"),                       # lost trailing blank
            ("it", "connectPellarFailFor", "Motivi:"),              # full-width colon turned plain
            ("it", "connectGettingIP", "Ottenimento indirizzo IP..."),  # carriage returns lost
            ("es", "projectListSearchNotEmpty", "La palabra clave no puede estar vacía"),
            ("fr", "slamPageControlPointStaticModePhoto2",
             unicodedata.normalize("NFD", "Sélection du cadre ")),  # decomposed letter
            ("es", "timeMinute", {"plural": 1, "one": "1 minuto", "other": "{1} minuto"}),
            ("de", "projectListSyncUploadProgress", "Fortschritt:"),     # lost trailing blank
            ("de", "firmwareUpgradeUploading", "Firmware wird hochgeladen\u2026"),  # one-character ellipsis
            ("de", "settingPageCameraParamsOnOffFailed",
             "Das Setzen des Status Kamera ein/aus\" ist fehlgeschlagen."),  # a quote dropped
            ("de", "sorvikErrorFpgaRtcConfig", "RTC-Konfiguration abgeschlossen"),  # reads as success
            ("de", "loginPageRegister", "Anmelden"),                      # sign-up reads as sign-in
            ("ru", "startWorkCountDownNoteStill2", "A "),                 # Latin A for the Cyrillic one
            ("ru", "login", "Регистрация"),                                # sign-in reads as sign-up
            ("ru", "loginPageFormPassword", "Язык"),                       # password labelled language
            ("ru", "settingsPageDeviceUsbModeType",
             {"plural": 1, "one": "usb-сеть", "other": "USB-массивное хранилище", "after": " "}),
            ("uk", "ok", "ОК"),                                            # Cyrillic where Latin is quoted
            ("uk", "connectPellarFailFor", "Причини:"),                    # full-width colon turned plain
            ("uk", "loginPageSignUpTitle", "Увійти {1}"),                  # sign-up titled sign-in
            ("uk", "timeMinute", {"plural": 1, "one": "1 minute", "other": "{1} minutes"}),
            ("ko", "startWorkCountDownNoteStill3", ";"),                  # the full-width semicolon lost
            ("ko", "startWorkCountDownNoteMovingObjects3", "."),          # the ideographic full stop lost
            ("ko", "requestStatus111", "새 암호는 6자리 이하여야 합니다."),  # at most where the rule is at least
            ("ko", "safeCenterDelete", "계정 영구 로그아웃"),             # deletion called a sign-out
            ("ar", "sorvikErrorFpgaRtcConfig", "اكتمال تكوين RTC"),       # reads as configured
            ("ar", "back", "رد :"),                                       # the quoted full stop dropped
            ("ja", "settingsPageDeviceDetectCamera", "カメラの検出"),      # half-width katakana widened
            ("ja", "settingsPageKavoSettingChooseNotKavo100", "MERROWではありません"),  # another model
        ]
        for lang, key, value in cases:
            with self.subTest(lang=lang, key=key):
                self.fresh()
                self.damage(lang, key, value)
                self.assertFinding(lang, key, "pinned")


class ModuleSpellingTest(unittest.TestCase):
    """The RTK module's catalogues under the module's rules, on a copy of the module's data."""
    MODULE = os.path.join(HERE, "..", "..", "kavo", "l10n")
    MODULE_RULES = os.path.join(HERE, "module_catalogue_rules")

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.l10n = os.path.join(self.dir, "l10n")
        shutil.copytree(self.MODULE, self.l10n)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_a_misspelt_russian_or_ukrainian_module_text_is_found(self):
        cases = [
            ("ru", "preset", "Предустоновка"),          # one vowel swapped
            ("ru", "positioningByFixed", "Фиксированое"),  # one consonant dropped
            ("uk", "preset", "Попереднє налаштуваня"),
            ("uk", "positioningByFixed", "Фіксованне"),
        ]
        for lang, key, value in cases:
            with self.subTest(lang=lang, key=key):
                path = os.path.join(self.l10n, f"messages_{lang}.json")
                with open(path, encoding="utf-8") as f:
                    data = json.load(f)
                kept = data[key]
                data[key] = value
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(data, f, ensure_ascii=False, indent=1)
                proc = run_check(self.l10n, os.path.join(self.MODULE_RULES, f"{lang}.json"))
                data[key] = kept
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(data, f, ensure_ascii=False, indent=1)
                self.assertEqual(proc.returncode, 1, proc.stdout)
                self.assertIn(f"messages_{lang}.json [{lang}] {key}: unknown word", proc.stdout)


if __name__ == "__main__":
    unittest.main()
