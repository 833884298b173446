#!/usr/bin/python3
"""The RTK module's Chinese catalogues against OpenCC, as an independent judge of
their scripts:
- t2s.json leaves every zh_CN text unchanged;
- s2tw.json leaves every zh_TW and zh_HK text unchanged;
- tw2s.json turns every zh_TW text into its zh_CN text.
A difference passes only where an allow-list below names it with its word.

Usage: module_chinese_variants_check.py <folder of keys.json and messages_*.json>
Prints one line "file: key: reason" per problem; exit status 1 when there is any.
"""
import json
import os
import sys

from opencc_texts import character_problems, convert

# (key, our character, OpenCC's character): the traditional texts write it as given.
S2TW_ALLOWED = {
    ("pointOfBaseStation", "台", "臺"): "基地台 is the Taiwan word as written; OpenCC "
                                        "prefers the variant 臺",
}

# key: (zh_TW word, zh_CN word). Taiwan wording, so tw2s gives another word than zh_CN's.
REGIONAL_WORDS = {
    "connectPort": ("埠", "端口"),
    "connectServer": ("伺服器", "服务器"),
    "corsAccessState": ("帳號", "账号"),
    "corsInputValidLength": ("字元", "字符"),
    "custom": ("自訂", "自定义"),
    "fileFormat": ("檔案", "文件"),
    "loginError": ("登入", "登录"),
    "pointOfBaseStation": ("基地台", "基站"),
    "statusInfo": ("訊息", "信息"),
    "username": ("帳號", "账号"),
    "warningOfConnectTileServerException": ("伺服器", "服务器"),
    "firmwareIsLatest": ("韌體", "固件"),
    "satelliteInformation": ("訊息", "信息"),
    "settingsFirmwareUpdate": ("韌體", "固件"),
    "upgradeBoardFirmwareHint": ("韌體", "固件"),
    "upgradeDescription": ("韌體", "固件"),
    "upgradeTitleForKavo100": ("韌體", "固件"),
}


def read(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return json.load(f)


def unchanged_problems(name, catalogue, config, allowed):
    keys = [k for k, v in catalogue.items() if isinstance(v, str)]
    lines = []
    for key, converted in zip(keys, convert(config, [catalogue[k] for k in keys])):
        lines += character_problems(name, key, catalogue[key], converted, config,
                                    lambda ours, theirs: (key, ours, theirs) in allowed)
    return lines


def regional_problems(tw, cn):
    """tw2s of each zh_TW text must be its zh_CN text, the allow-listed word standing for
    its zh_CN word."""
    keys = [k for k, v in tw.items() if isinstance(v, str) and isinstance(cn.get(k), str)]
    words = sorted(REGIONAL_WORDS)
    out = convert("tw2s.json", [tw[k] for k in keys] + [REGIONAL_WORDS[k][0] for k in words])
    converted = dict(zip(keys, out[:len(keys)]))
    word_in_simplified = dict(zip(words, out[len(keys):]))
    lines = []
    for key in keys:
        text = converted[key]
        if key in REGIONAL_WORDS:
            ours, theirs = REGIONAL_WORDS[key]
            if ours not in tw[key]:
                lines.append(f"messages_zh_TW.json: {key}: the allowed word {ours} is not in "
                             f"{tw[key]!r}")
                continue
            text = text.replace(word_in_simplified[key], theirs)
        if text != cn[key]:
            lines.append(f"messages_zh_TW.json: {key}: tw2s.json gives {converted[key]!r}, "
                         f"zh_CN has {cn[key]!r}")
    return lines


def problems(folder):
    keys = [k["key"] for k in read(folder, "keys.json")["keys"]]
    catalogues = {}
    for lang in ("zh_CN", "zh_HK", "zh_TW"):
        data = read(folder, f"messages_{lang}.json")
        catalogues[lang] = {k: data.get(k) for k in keys}
    lines = unchanged_problems("messages_zh_CN.json", catalogues["zh_CN"], "t2s.json", {})
    for lang in ("zh_TW", "zh_HK"):
        lines += unchanged_problems(f"messages_{lang}.json", catalogues[lang], "s2tw.json",
                                    S2TW_ALLOWED)
    return lines + regional_problems(catalogues["zh_TW"], catalogues["zh_CN"])


def main(argv):
    found = problems(argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
