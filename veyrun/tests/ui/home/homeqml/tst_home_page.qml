import QtQuick
import QtTest
// From the source folder: the page's view buttons are not in a module of their own yet, and
// its relative import finds them beside it there.
import "../../../../ui/home"

Item {
    id: testWindow
    width: 1194
    height: 834

    Rectangle { anchors.fill: parent; color: "#111636" }

    Component {
        id: pageComponent
        HomePage { anchors.fill: parent }
    }

    TestCase {
        name: "HomePage"
        when: windowShown

        function makePage(devices, relayBytes) {
            harness.reset(devices, relayBytes)
            // The page keeps the state it was made with, as later tests make new ones.
            const page = createTemporaryObject(pageComponent, testWindow, { pageState: harness.state })
            verify(page)
            return page
        }

        function modesEnabled(page) {
            return ["Internet", "Link", "LAN"].map(name => findChild(page, "mode" + name).enabled)
        }

        function typeText(text) {
            for (const c of text) keyClick(c)
        }

        function confirmLink(page, code) {
            mouseClick(findChild(page, "modeLink"))
            const field = findChild(findChild(page, "linkPanel"), "codeField")
            field.forceActiveFocus()
            typeText(code)
            mouseClick(findChild(findChild(page, "linkPanel"), "confirmButton"))
            tryCompare(findChild(page, "previewButton"), "text", "Close preview window", shortWait)
        }

        function mappingStatus(state) {
            return JSON.stringify({ jsonrpc: "2.0", method: "OnMappingStatus",
                                    params: { id: 1, mission_id: 2, state: state, timestamp: 3, progress: 0 } })
        }

        // Each row sets the page up one way and lists what it must show then.
        function test_pageStates_data() {
            return [
                { tag: "start", relayBytes: 0, act: "none",
                  modes: [true, true, true], highlighted: "Internet", inputs: true, layer: true,
                  button: "Open preview window", mapping: "--", work: "--", received: "       0 B",
                  linkStatus: "" },
                // Letters and a seventh digit are not taken; the dimmed segments ignore taps.
                { tag: "afterConfirmInLink", relayBytes: 0, act: "link", code: "48a2913x7",
                  modes: [false, true, false], highlighted: "Link", inputs: false, layer: false,
                  button: "Close preview window", mapping: "--", work: "--", codeShown: "482913",
                  linkStatus: "Linked to the scanner" },
                { tag: "mappingSeven", relayBytes: 0, act: "mapping7",
                  modes: [true, true, true], highlighted: "Internet", inputs: true, layer: true,
                  button: "Open preview window", mapping: "未知", work: "--" },
                { tag: "noMappingStatus", relayBytes: 0, act: "none",
                  modes: [true, true, true], highlighted: "Internet", inputs: true, layer: true,
                  button: "Open preview window", mapping: "--", work: "--" },
                { tag: "received1536Bytes", relayBytes: 1536, act: "link", code: "482913",
                  modes: [false, true, false], highlighted: "Link", inputs: false, layer: false,
                  button: "Close preview window", mapping: "--", work: "--",
                  received: "   1.50 KB" },
            ]
        }

        function test_pageStates(row) {
            const page = makePage([], row.relayBytes)
            compare(findChild(page, "title").text, "Point Cloud Preview")
            if (row.act === "link") {
                confirmLink(page, row.code)
                mouseClick(findChild(page, "modeInternet"))
                mouseClick(findChild(page, "modeLAN"))
            } else if (row.act === "mapping7") {
                harness.postStatus(mappingStatus(7))
            }
            if (row.received !== undefined)
                tryCompare(findChild(page, "receivedText"), "text", row.received, shortWait)

            compare(modesEnabled(page), row.modes)
            compare(findChild(page, "mode" + row.highlighted).highlighted, true)
            const panel = findChild(page, row.act === "link" ? "linkPanel" : "internetPanel")
            compare(findChild(panel, "serialField").enabled, row.inputs)
            compare(findChild(panel, "serialField").text, "QUILLON240012345")
            compare(findChild(panel, "confirmButton").enabled, row.inputs)
            compare(findChild(findChild(page, "linkPanel"), "codeField").enabled, row.inputs)
            if (row.codeShown !== undefined)
                compare(findChild(findChild(page, "linkPanel"), "codeField").text, row.codeShown)
            compare(findChild(page, "sidePanelLayer").visible, row.layer)
            compare(findChild(page, "previewButton").text, row.button)
            compare(findChild(page, "mappingStateText").text, row.mapping)
            compare(findChild(page, "workStateText").text, row.work)
            if (row.linkStatus !== undefined) {
                const status = findChild(page, "linkStatusText")
                tryCompare(status, "text", row.linkStatus, shortWait)
                compare(status.visible, row.linkStatus !== "")
            }
        }

        function test_darkLayerTakesTheClicksUntilAWindowIsOpen() {
            const page = makePage([], 0)
            const home = harness.state.home
            const following = home.followMode
            mouseClick(findChild(page, "followButton"))
            compare(home.followMode, following)
            compare(home.windowOpened, false)

            mouseClick(findChild(page, "previewButton"))
            tryCompare(findChild(page, "previewButton"), "text", "Close preview window", shortWait)
            compare(findChild(page, "sidePanelLayer").visible, false)
            mouseClick(findChild(page, "followButton"))
            compare(home.followMode, !following)
            compare(findChild(page, "followButton").selected, !following)
            compare(findChild(page, "pointSizeText").text, home.pointSize.toFixed(1))

            mouseClick(findChild(page, "previewButton"))
            tryCompare(findChild(page, "previewButton"), "text", "Open preview window", shortWait)
        }

        function test_screenshots() {
            const start = makePage([], 0)
            waitForRendering(start)
            harness.saveScreenshot(start, "desktop-home-start")
            start.destroy()

            const page = makePage([["SORVIK87654321", "127.0.0.1"]], 0)
            mouseClick(findChild(page, "modeLAN"))
            compare(findChild(page, "modePanels").currentIndex, 2)
            const card = findChild(page, "deviceCard_SORVIK87654321")
            verify(card)
            mouseClick(card)
            compare(findChild(page, "addressField").text, "127.0.0.1")
            mouseClick(findChild(page, "serviceSwitch"))
            tryCompare(findChild(page, "serviceState"), "text", "Running", shortWait)
            verify(harness.scannerStreamRunning())
            waitForRendering(page)
            harness.saveScreenshot(page, "desktop-home-lan")
        }

        // Every text item that shows, at any depth.
        function shownTexts(item, found) {
            if (!item || !item.visible) return found
            if (typeof item.text === "string" && item.text.length > 0) found.push(item.text)
            for (let i = 0; i < item.children.length; ++i) shownTexts(item.children[i], found)
            return found
        }

        function test_taiwanViewPanelAndPortLabels() {
            harness.useLanguage("zh", "TW")
            const page = makePage([["SORVIK87654321", "127.0.0.1"]], 0)
            mouseClick(findChild(page, "modeLAN"))
            mouseClick(findChild(page, "deviceCard_SORVIK87654321"))
            mouseClick(findChild(page, "serviceSwitch"))
            tryVerify(() => harness.scannerStreamRunning(), shortWait)
            waitForRendering(page)
            harness.saveScreenshot(page, "i18n/zh_TW-home")
            const texts = shownTexts(page, [])
            verify(texts.indexOf("點雲端口") >= 0, texts.join("|"))
            verify(texts.indexOf("姿勢端口") >= 0, texts.join("|"))
            // English of keys that now read Chinese ("Point size" stays English by choice).
            const english = ["Point cloud", "Pose", "Resolution", "Color mode", "X-ray", "Follow",
                             "Save to LAS", "Save path", "True Color", "Elevation", "Intensity"]
            for (const text of texts) {
                for (const word of english) {
                    verify(!text.startsWith(word), "English text shown in zh_TW: " + text)
                }
            }
        }

        function test_europeanHomeShowsNoEnglishLeftover_data() {
            return [
                { tag: "it", language: "it", pointCloud: "Nuvola di punti", pose: "Posa" },
                { tag: "fr", language: "fr", pointCloud: "Nuage de points", pose: "Pose" },
                { tag: "es", language: "es", pointCloud: "Nube de puntos", pose: "Pose" },
                { tag: "de", language: "de", pointCloud: "Punktwolke", pose: "Pose" },
                { tag: "ru", language: "ru", pointCloud: "Облако точек", pose: "Положение" },
                { tag: "uk", language: "uk", pointCloud: "Хмара точок", pose: "Положення" },
                { tag: "ar", language: "ar", pointCloud: "سحابة النقاط", pose: "الوضعية" },
                { tag: "ja", language: "ja", pointCloud: "点群", pose: "姿勢" },
                { tag: "ko", language: "ko", pointCloud: "포인트 클라우드", pose: "자세" },
            ]
        }

        function test_europeanHomeShowsNoEnglishLeftover(row) {
            harness.useLanguage(row.language, "")
            try {
                europeanHomeShowsNoEnglishLeftover(row)
            } finally {
                harness.useLanguage("en", "")
            }
        }

        function europeanHomeShowsNoEnglishLeftover(row) {
            if (row.language === "ar")
                verify(harness.arabicFontFamilies().length > 0, "no font covers Arabic")
            const leftovers = harness.englishLeftovers()
            verify(leftovers.indexOf("Point cloud") >= 0, leftovers.length)
            const page = makePage([["SORVIK87654321", "127.0.0.1"]], 0)
            mouseClick(findChild(page, "modeLAN"))
            mouseClick(findChild(page, "deviceCard_SORVIK87654321"))
            mouseClick(findChild(page, "serviceSwitch"))
            tryVerify(() => harness.scannerStreamRunning(), shortWait)
            waitForRendering(page)
            harness.saveScreenshot(page, "i18n/" + row.language + "-home")
            const texts = shownTexts(page, [])
            verify(texts.indexOf(row.pointCloud) >= 0, texts.join("|"))
            verify(texts.indexOf(row.pose) >= 0, texts.join("|"))
            for (const text of texts) {
                for (const english of leftovers) {
                    verify(text !== english && !text.startsWith(english + ":"),
                           "English \"" + english + "\" shown in " + row.language + ": " + text)
                }
            }
        }

        // Where an item's middle lies across the window: 0 at the left edge, 1 at the right.
        function across(item) { return item.mapToItem(null, item.width / 2, 0).x / testWindow.width }

        // Where the painted text of a Text item runs across the window: [left, right].
        function paintedRange(text) {
            const inner = text.width - text.leftPadding - text.rightPadding
            const width = Math.min(text.contentWidth, inner)
            const start = text.effectiveHorizontalAlignment === Text.AlignRight
                        ? text.width - text.rightPadding - width : text.leftPadding
            const left = text.mapToItem(null, start, 0).x
            return [left, left + width]
        }

        // The colour mode's painted title and its arrow do not meet.
        function titleClearOfArrow(page) {
            const title = paintedRange(findChild(page, "renderModeTitle"))
            const arrow = findChild(page, "renderModeArrow")
            const left = arrow.mapToItem(null, 0, 0).x
            return title[1] <= left || title[0] >= left + arrow.width
        }

        // Between the LAN panel's "SN:" label and the serial's painted text, in pixels.
        function serialGap(page) {
            const label = findChild(page, "serialLabel")
            const value = findChild(page, "serialText")
            if (!label || !value || value.length === 0)
                return -1
            const from = value.positionToRectangle(0).x
            const to = value.positionToRectangle(value.length).x
            const left = value.mapToItem(null, Math.min(from, to), 0).x
            const right = value.mapToItem(null, Math.max(from, to), 0).x
            const labelLeft = label.mapToItem(null, 0, 0).x
            const labelRight = labelLeft + label.width
            return labelRight <= left ? left - labelRight : labelLeft - right
        }

        // Arabic mirrors the console: the mode switch and the LAN card sit where English has
        // them, seen in a mirror; switching back unmirrors at once. The colour mode's title
        // keeps clear of its arrow, "SN:" stands next to its value and the byte figures read as
        // in English, on either side.
        function test_arabicMirrorsTheConsoleAndEnglishDoesNot() {
            const page = makePage([["SORVIK87654321", "127.0.0.1"]], 0)
            mouseClick(findChild(page, "modeLAN"))
            // The card is made again when the texts change: each probe looks it up anew.
            const at = (name) => {
                const item = findChild(page, name)
                return item ? across(item) : -1
            }
            const card = "deviceCard_SORVIK87654321"
            tryVerify(() => at(card) >= 0, 5000)
            mouseClick(findChild(page, card))
            waitForRendering(page)
            const english = [at("modeLAN"), at(card)]
            verify(Math.abs(english[0] - 0.5) > 0.05 && Math.abs(english[1] - 0.5) > 0.05, english)
            verify(titleClearOfArrow(page))
            tryVerify(() => serialGap(page) >= 0 && serialGap(page) <= 24, 2000,
                      "SN: stands " + serialGap(page) + " px from its value")
            // The figures with their units, as English shows them: Arabic shows them the same.
            mouseClick(findChild(page, "modeLink"))
            waitForRendering(page)
            const figures = {}
            for (const name of ["receivedText", "speedText"])
                figures[name] = findChild(page, name).text
            mouseClick(findChild(page, "modeLAN"))
            tryVerify(() => at(card) >= 0, 5000)
            waitForRendering(page)
            harness.useLanguage("ar", "")
            try {
                tryVerify(() => Math.abs(at("modeLAN") - (1 - english[0])) < 0.05, 2000,
                          "mode switch at " + at("modeLAN") + ", English at " + english[0])
                tryVerify(() => Math.abs(at(card) - (1 - english[1])) < 0.05, 2000,
                          "card at " + at(card) + ", English at " + english[1])
                waitForRendering(page)
                harness.saveScreenshot(page, "i18n/ar-home-direction")
                verify(titleClearOfArrow(page), "the colour mode's title runs into its arrow")
                tryVerify(() => serialGap(page) >= 0 && serialGap(page) <= 24, 2000,
                          "SN: stands " + serialGap(page) + " px from its value")
                mouseClick(findChild(page, "modeLink"))
                waitForRendering(page)
                // A figure alone in its text reads left to right whatever the page's direction;
                // sharing a text with an Arabic label it would read "B 0".
                for (const name of ["receivedText", "speedText"]) {
                    compare(findChild(page, name).text, figures[name],
                            name + " is no longer the figure English shows")
                }
                harness.saveScreenshot(page, "i18n/ar-home-link")
            } finally {
                harness.useLanguage("en", "")
            }
            tryVerify(() => Math.abs(at("modeLAN") - english[0]) < 0.01, 2000)
        }

        function cleanupTestCase() {
            harness.useLanguage("en", "")
        }
    }
}
