import QtQuick
import QtTest
import Veyrun.L10n
import ui.desktop_setting
import ui.about
import widgets

Item {
    id: testWindow
    width: 1144
    height: 834

    // The shell's dark backdrop, so screenshots show the white texts.
    Rectangle { anchors.fill: parent; color: "#111636" }

    Component { id: settingsComponent; SettingsPage { anchors.fill: parent; controller: harness.desktopController } }
    Component { id: aboutComponent; AboutPage { anchors.fill: parent } }

    // Any other text of the app, to see the whole app switch language.
    Text { id: confirmProbe; visible: false; textFormat: Text.PlainText; text: S.confirm }

    TestCase {
        name: "DesktopPages"
        when: windowShown

        function openMenu(page) {
            const menu = findChild(page, "languageMenu")
            verify(menu)
            mouseClick(findChild(page, "languageButton"))
            tryVerify(() => menu.opened, shortWait)
            return menu
        }

        function markedItems(menu) {
            const checked = []
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).marked) checked.push(i)
            }
            return checked
        }

        function test_settingsPageStates_data() {
            return [
                { tag: "english", language: "en", country: "", shown: "English", checked: [1],
                  label: "Language" },
                { tag: "simplifiedChinese", language: "zh", country: "CN", shown: "中文简体",
                  checked: [10], label: "语言区域" },
                { tag: "hongKong", language: "zh", country: "HK", shown: "中文繁體（香港）",
                  checked: [11], label: "語言區域" },
                { tag: "taiwan", language: "zh", country: "TW", shown: "中文繁體（台灣）",
                  checked: [12], label: "語言區域" },
                // No entry matches: the first entry's name and no mark; the texts are
                // those of the language's own catalogue.
                { tag: "noMatchingEntry", language: "de", country: "DE", shown: "Deutsch", checked: [],
                  label: "Sprache" },
            ]
        }

        function test_settingsPageStates(row) {
            harness.reset(row.language, row.country)
            const page = createTemporaryObject(settingsComponent, testWindow)
            verify(page)
            compare(findChild(page, "languageLabel").text, row.label)
            compare(findChild(page, "languageButton").text, row.shown)
            tryCompare(findChild(page, "languageIcon"), "status", Image.Ready, shortWait)
            const menu = openMenu(page)
            compare(menu.count, 13)
            const names = []
            for (let i = 0; i < menu.count; ++i) names.push(menu.itemAt(i).text)
            compare(names, ["Deutsch", "English", "Español", "Français", "Italiano", "Русский",
                            "عربي", "Українська", "한국인", "日本語", "中文简体",
                            "中文繁體（香港）", "中文繁體（台灣）"])
            compare(markedItems(menu), row.checked)
            // The menu opens below its button.
            const button = findChild(page, "languageButton")
            verify(menu.y >= button.height - 1)
        }

        function test_choosingALanguageSwitchesTheWholeAppAtOnce() {
            harness.reset("en", "")
            tryCompare(confirmProbe, "text", "Confirm", shortWait)
            const settings = createTemporaryObject(settingsComponent, testWindow)
            const about = createTemporaryObject(aboutComponent, testWindow)
            about.visible = false
            harness.saveScreenshot(settings, "desktop-settings-en")
            const menu = openMenu(settings)
            mouseClick(menu.itemAt(10))
            tryVerify(() => !menu.visible, shortWait)
            compare(harness.appLocale, "zh_CN")
            compare(harness.storedLanguage, "zh-CN")
            compare(findChild(settings, "languageButton").text, "中文简体")
            tryCompare(confirmProbe, "text", "确定", shortWait)
            // Both pages follow at once, the about page's labels included.
            compare(findChild(settings, "languageLabel").text, "语言区域")
            compare(findChild(about, "versionLine").text, "当前版本: 3.2.1")
            compare(findChild(about, "buildNumberLine").text, "构建号: 3021")
            compare(markedItems(openMenu(settings)), [10])
        }

        // Where an item's middle lies across the window, 0 at the left edge, 1 at the right.
        function across(item) {
            return item.mapToItem(null, item.width / 2, 0).x / testWindow.Window.width
        }

        function test_rightToLeftLanguagesMirrorThePages_data() {
            return [
                { tag: "arabic", language: "ar", mirrored: true },
                { tag: "english", language: "en", mirrored: false },
            ]
        }

        function test_rightToLeftLanguagesMirrorThePages(row) {
            harness.reset(row.language, "")
            const settings = createTemporaryObject(settingsComponent, testWindow)
            tryCompare(confirmProbe, "text", row.language === "ar" ? "تأكيد" : "Confirm")
            waitForRendering(settings)
            harness.saveScreenshot(settings, "i18n/" + row.language + "-settings-direction")
            // The row starts at the reading side: the icon first, then the label.
            const icon = findChild(settings, "languageIcon")
            const label = findChild(settings, "languageLabel")
            compare(across(icon) > 0.5, row.mirrored)
            compare(across(label) < across(icon), row.mirrored)
            // The menu's marks sit at the reading side as well.
            const menu = openMenu(settings)
            const current = menu.itemAt(row.language === "ar" ? 6 : 1)
            compare(current.mirrored, row.mirrored)
            compare(current.indicator.x > current.width / 2, row.mirrored)
            menu.close()
            const about = createTemporaryObject(aboutComponent, testWindow)
            waitForRendering(about)
            harness.saveScreenshot(about, "i18n/" + row.language + "-about-direction")
        }

        function test_switchingToArabicMirrorsAtOnceAndBackToEnglishUnmirrors() {
            harness.reset("en", "")
            const settings = createTemporaryObject(settingsComponent, testWindow)
            const icon = findChild(settings, "languageIcon")
            verify(across(icon) < 0.5)
            mouseClick(openMenu(settings).itemAt(6))
            compare(harness.appLocale, "ar")
            tryVerify(() => across(icon) > 0.5, 1000, "mirrored as the language is chosen")
            tryCompare(findChild(settings, "languageButton"), "text", "عربي")
            mouseClick(openMenu(settings).itemAt(1))
            compare(harness.appLocale, "en")
            tryVerify(() => across(icon) < 0.5, 1000)
        }

        function test_choosingTheCurrentLanguageAgainKeepsIt() {
            harness.reset("en", "")
            const page = createTemporaryObject(settingsComponent, testWindow)
            const menu = openMenu(page)
            mouseClick(menu.itemAt(1))
            tryVerify(() => !menu.visible, shortWait)
            compare(harness.appLocale, "en")
            compare(findChild(page, "languageButton").text, "English")
            compare(markedItems(openMenu(page)), [1])
        }

        // Every text item that shows, at any depth.
        function shownTexts(item, found) {
            if (!item || !item.visible) return found
            if (typeof item.text === "string" && item.text.length > 0) found.push(item.text)
            for (let i = 0; i < item.children.length; ++i) shownTexts(item.children[i], found)
            return found
        }

        function test_taiwanPagesShowNoEnglishOfATranscribedText() {
            harness.reset("zh", "TW")
            const settings = createTemporaryObject(settingsComponent, testWindow)
            verify(settings)
            compare(findChild(settings, "languageLabel").text, "語言區域")
            compare(findChild(settings, "languageButton").text, "中文繁體（台灣）")
            waitForRendering(settings)
            harness.saveScreenshot(settings, "i18n/zh_TW-settings")
            const about = createTemporaryObject(aboutComponent, testWindow)
            verify(about)
            compare(findChild(about, "versionLine").text, "當前版本: 3.2.1")
            compare(findChild(about, "buildNumberLine").text, "構建號: 3021")
            const english = ["Language", "Current version", "Build number", "Settings"]
            for (const page of [settings, about]) {
                for (const text of shownTexts(page, [])) {
                    for (const word of english) {
                        verify(!text.startsWith(word), "English text shown in zh_TW: " + text)
                    }
                }
            }
        }

        function test_europeanPagesShowNoEnglishLeftover_data() {
            return [
                { tag: "it", language: "it", shown: "Italiano", label: "Lingua",
                  version: "Versione attuale: 3.2.1", build: "Numero di build: 3021" },
                { tag: "fr", language: "fr", shown: "Français", label: "Langue",
                  version: "Version actuelle: 3.2.1", build: "Numéro de build: 3021" },
                { tag: "es", language: "es", shown: "Español", label: "Idioma",
                  version: "Versión actual: 3.2.1", build: "Número de compilación: 3021" },
                { tag: "de", language: "de", shown: "Deutsch", label: "Sprache",
                  version: "Aktuelle Version: 3.2.1", build: "Build-Nummer: 3021" },
                { tag: "ru", language: "ru", shown: "Русский", label: "Язык",
                  version: "Текущая версия: 3.2.1", build: "Номер сборки: 3021" },
                { tag: "uk", language: "uk", shown: "Українська", label: "Мова",
                  version: "Поточна версія: 3.2.1", build: "Номер збірки: 3021" },
                { tag: "ar", language: "ar", shown: "عربي", label: "اللغة",
                  version: "الإصدار الحالي: 3.2.1", build: "رقم البناء: 3021" },
                { tag: "ja", language: "ja", shown: "日本語", label: "言語",
                  version: "現在のバージョン: 3.2.1", build: "ビルド番号: 3021" },
                { tag: "ko", language: "ko", shown: "한국인", label: "언어",
                  version: "현재 버전: 3.2.1", build: "빌드 번호: 3021" },
            ]
        }

        // A text shows an English leftover when it is one, or starts with one and a
        // separator (labels joined with their values).
        function leftoverIn(text, leftovers) {
            for (const english of leftovers) {
                if (text === english || text.startsWith(english + ":") ||
                        text.startsWith(english + " ")) return english
            }
            return ""
        }

        function test_europeanPagesShowNoEnglishLeftover(row) {
            harness.reset(row.language, "")
            if (row.language === "ar")
                verify(harness.arabicFontFamilies().length > 0, "no font covers Arabic")
            const leftovers = harness.englishLeftovers()
            verify(leftovers.indexOf("Language") >= 0, leftovers.length)
            const settings = createTemporaryObject(settingsComponent, testWindow)
            verify(settings)
            compare(findChild(settings, "languageLabel").text, row.label)
            compare(findChild(settings, "languageButton").text, row.shown)
            const about = createTemporaryObject(aboutComponent, testWindow)
            verify(about)
            compare(findChild(about, "versionLine").text, row.version)
            compare(findChild(about, "buildNumberLine").text, row.build)
            for (const page of [settings, about]) {
                for (const text of shownTexts(page, [])) {
                    const english = leftoverIn(text, leftovers)
                    verify(english === "", "English \"" + english + "\" shown in " + row.language +
                           ": " + text)
                }
            }
            about.visible = false
            const menu = openMenu(settings)
            compare(markedItems(menu), [["de", "en", "es", "fr", "it", "ru", "ar", "uk", "ko",
                                         "ja"].indexOf(row.language)])
            waitForRendering(settings)
            harness.saveScreenshot(settings, "i18n/" + row.language + "-settings")
        }

        function test_aboutPageShowsTheInstalledPackage() {
            harness.reset("en", "")
            const page = createTemporaryObject(aboutComponent, testWindow)
            verify(page)
            compare(findChild(page, "versionLine").text, "Current version: 3.2.1")
            compare(findChild(page, "buildNumberLine").text, "Build number: 3021")
            const header = findChild(page, "aboutHeader")
            compare(header.width, page.width)
            const name = findChild(page, "productName")
            compare(name.text, "VEYRUN")
            const centre = name.mapToItem(header, name.width / 2, name.height / 2)
            fuzzyCompare(centre.x, header.width / 2, 1)
            fuzzyCompare(centre.y, header.height / 2, 1)
            tryCompare(findChild(page, "aboutHeaderImage"), "status", Image.Ready, shortWait)
            tryCompare(findChild(page, "aboutLogo"), "status", Image.Ready, shortWait)
            const logo = findChild(page, "aboutLogo")
            const logoCentre = logo.mapToItem(page, logo.width / 2, 0)
            fuzzyCompare(logoCentre.x, page.width / 2, 1)
            verify(logoCentre.y >= header.height)
            waitForRendering(page)
            harness.saveScreenshot(page, "desktop-about")
        }
    }
}
