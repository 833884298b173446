#!/usr/bin/python3
"""The Chinese texts of the device, scanner, work page and error keys against OpenCC:
each zh_CN text must come out of t2s.json unchanged, each zh_HK text out of s2hk.json
and each zh_TW text out of s2tw.json. A different character passes only where the
allow-list below names it, with its reason.

Usage: chinese_variants_check.py <folder of keys.json and messages_*.json>
Prints one line "file: key: reason" per problem; exit status 1 when there is any.
"""
import json
import os
import sys

from opencc_texts import character_problems, convert

PARTS = {"7.104", "7.105", "7.106", "7.107", "7.108", "7.109", "7.111", "7.114"}
CONFIGS = {"zh_CN": "t2s.json", "zh_HK": "s2hk.json", "zh_TW": "s2tw.json"}

# (catalogue, our character, OpenCC's character): why ours stays.
ALLOWED = {
    ("zh_HK", "溫", "温"): "zh_HK writes 溫 as its given texts do (電池2溫度): the two "
                          "traditional catalogues differ in wording only, never in a variant "
                          "of one character",
    ("zh_HK", "戶", "户"): "zh_HK writes 賬戶 beside zh_TW's 帳戶: the account word differs, "
                          "its second character does not",
    ("zh_HK", "閱", "閲"): "the same reasoning as 溫: one form of each character in both "
                          "traditional catalogues",
}

# (catalogue, key): why the whole text stays as it is.
ALLOWED_KEYS = {
    ("zh_TW", "wlanDisabled"): "zh_TW keeps the simplified WLAN 未开启 of its given text",
}


def texts_of(value):
    if isinstance(value, dict):
        return list(value.get("cases", {}).values())
    return [value] if isinstance(value, str) else []


def problems(folder):
    with open(os.path.join(folder, "keys.json"), encoding="utf-8") as f:
        keys = [k["key"] for k in json.load(f)["keys"] if k.get("part") in PARTS]
    lines = []
    for lang, config in CONFIGS.items():
        name = f"messages_{lang}.json"
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            catalogue = json.load(f)
        items = [(key, text) for key in keys for text in texts_of(catalogue.get(key))]
        if any("\n" in text for _, text in items):
            lines.append(f"{name}: -: a text with a line break (the check reads one a line)")
            continue
        for (key, text), converted in zip(items, convert(config, [t for _, t in items])):
            if (lang, key) in ALLOWED_KEYS:
                continue
            lines += character_problems(name, key, text, converted, config,
                                        lambda ours, theirs: (lang, ours, theirs) in ALLOWED)
    return lines


def main(argv):
    found = problems(argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
