import QtQuick
import QtQuick.Controls
import QtTest
import slam.status_dialog
import widgets

Item {
    id: testWindow
    width: 420
    height: 820

    Component {
        id: pellarComponent
        SlamStatus { anchors.fill: parent; controller: harness.dialog }
    }
    Component {
        id: embeddedComponent
        // As a diagnostics screen embeds the main status view, with its own button below.
        SlamStatusMain {
            anchors.fill: parent
            controller: harness.dialog ? harness.dialog.main : null
            Button { objectName: "extraButton"; text: "Restart scanner" }
        }
    }
    Component {
        id: gen2Component
        SlamGen2Status { anchors.fill: parent; controller: harness.dialog }
    }

    TestCase {
        name: "StatusDialogs"
        when: windowShown

        function initTestCase() {
            UiDimens.setWindowSize(testWindow.width, testWindow.height)
        }
        // However a test ends, even at a failed check, the app is back in English after it.
        function cleanup() {
            harness.restoreEnglish()
        }

        function open(model, connected, language, env) {
            harness.open(model, connected, language, env)
            const component = model === "pellar" ? pellarComponent : gen2Component
            const dialog = createTemporaryObject(component, testWindow)
            verify(dialog !== null)
            return dialog
        }

        // The rows of the section titled `title`, as laid out.
        function rowsOf(root, title) {
            const titles = []
            collect(root, "statusSectionTitle", titles)
            for (const t of titles) {
                if (t.text === title && t.visible) {
                    const flow = findChild(t.parent, "statusSectionRows")
                    const rows = []
                    if (!flow) return rows
                    for (let i = 0; i < flow.children.length; ++i) {
                        if (flow.children[i].row !== undefined) rows.push(flow.children[i])
                    }
                    return rows
                }
            }
            return []
        }
        function collect(item, name, out) {
            if (!item) return
            if (item.objectName === name && out.indexOf(item) < 0) out.push(item)
            const kids = item.children ? item.children : []
            for (let i = 0; i < kids.length; ++i) collect(kids[i], name, out)
            if (item.contentItem && item.contentItem !== item) collect(item.contentItem, name, out)
        }
        function texts(root, name) {
            const found = []
            collect(root, name, found)
            return found.filter(t => t.visible).map(t => t.text)
        }
        function sectionWidth(rows) {
            return rows.length > 0 ? rows[0].sectionWidth : 0
        }

        function test_pellarConnectedEnglishHasOneRowPerLine() {
            const dialog = open("pellar", true, "en", "prod")
            tryVerify(() => rowsOf(dialog, "Status").length === 12, shortWait)
            const rows = rowsOf(dialog, "Status")
            compare(rows[0].row.title, "Battery Voltage")
            tryVerify(() => rows[0].row.value === "12.1V", shortWait)
            fuzzyCompare(rows[0].rowWidth, sectionWidth(rows), 0.5)
            tryVerify(() => rows[1].y > rows[0].y, shortWait)
            const header = findChild(dialog, "statusFirmware")
            tryCompare(header, "text", "Firmware Version: v0.14.64", shortWait)
            verify(texts(dialog, "statusRowLabel").indexOf("RTK") >= 0)
            // The drawn background across the box and the corner picture at its top right.
            tryCompare(findChild(dialog, "statusBackground"), "status", Image.Ready)
            verify(findChild(dialog, "statusBackground").visible)
            const corner = findChild(dialog, "statusCornerPicture")
            tryCompare(corner, "status", Image.Ready)
            const box = findChild(dialog, "statusDialogBox")
            verify(corner.mapToItem(box, corner.width, 0).x >= box.width - 1)
            harness.saveScreenshot(dialog, "pellar-en")
        }

        // Arabic puts the close icon and the corner picture at the box's left; English keeps
        // them at the right.
        function test_arabicMirrorsTheDialog_data() {
            return [{ tag: "arabic", language: "ar", mirrored: true },
                    { tag: "english", language: "en", mirrored: false }]
        }
        function test_arabicMirrorsTheDialog(row) {
            const dialog = open("pellar", true, row.language, "prod")
            const box = findChild(dialog, "statusDialogBox")
            const close = findChild(dialog, "statusClose")
            const middle = (item) => item.mapToItem(null, item.width / 2, 0).x
            waitForRendering(dialog)
            compare(middle(close) < middle(box), row.mirrored)
            compare(middle(findChild(dialog, "statusCornerPicture")) < middle(box), row.mirrored)
            harness.saveScreenshot(dialog, "pellar-" + row.language + "-direction")
        }

        function test_pellarInChineseSharesALineBetweenTwoRows() {
            const dialog = open("pellar", true, "zh", "prod")
            tryCompare(findChild(dialog, "statusTitle"), "text", "设备信息", shortWait)
            tryVerify(() => rowsOf(dialog, "状态").length === 12, shortWait)
            const rows = rowsOf(dialog, "状态")
            tryVerify(() => rows[0].row.value === "12.1V", shortWait)
            fuzzyCompare(rows[0].rowWidth, sectionWidth(rows) * 0.45, 0.5)
            fuzzyCompare(rows[1].rowWidth, sectionWidth(rows) * 0.45, 0.5)
            tryVerify(() => rows[1].x > rows[0].x, shortWait)
            compare(rows[1].y, rows[0].y)
            harness.saveScreenshot(dialog, "pellar-zh")
        }

        // A language switch while the dialog is open shows at its next refresh.
        function test_languageSwitchWhileOpen() {
            const dialog = open("pellar", true, "en", "prod")
            tryVerify(() => rowsOf(dialog, "Status").length === 12, shortWait)
            harness.setLanguage("zh")
            harness.advance(3000)
            tryVerify(() => rowsOf(dialog, "状态").length === 12, shortWait)
            const rows = rowsOf(dialog, "状态")
            tryVerify(() => Math.abs(rows[0].rowWidth - sectionWidth(rows) * 0.45) < 0.5, shortWait)
            tryCompare(findChild(dialog, "statusTitle"), "text", "设备信息", shortWait)
            harness.setLanguage("en")
            harness.advance(3000)
            tryVerify(() => rowsOf(dialog, "Status").length === 12, shortWait)
            const english = rowsOf(dialog, "Status")
            tryVerify(() => Math.abs(english[0].rowWidth - sectionWidth(english)) < 0.5, shortWait)
        }

        function test_pellarOpenedDisconnectedShowsItsIdentityInASmallBox() {
            const dialog = open("pellar", false, "en", "prod")
            compare(findChild(dialog, "statusDialogBox").height, 250)
            const labels = texts(dialog, "statusRowLabel")
            compare(labels, ["ID", "SSID"])
            verify(!findChild(dialog, "statusBackground").visible)
            tryCompare(findChild(dialog, "statusCornerPicture"), "status", Image.Ready)
            harness.saveScreenshot(dialog, "pellar-disconnected")
        }

        function test_motorSpeedDialogRefusesThenSends() {
            const dialog = open("pellar", true, "en", "prod")
            const field = findChild(dialog, "statusSpeedField")
            tryVerify(() => field.visible, shortWait)
            mouseClick(field)
            const box = findChild(dialog, "motorSpeedDialog")
            tryVerify(() => box.visible, shortWait)
            const entry = findChild(findChild(dialog, "motorSpeedEntry"), "inputFieldText")
            entry.forceActiveFocus()
            keyClick("0"); keyClick("."); keyClick("4")
            tryCompare(findChild(dialog, "motorSpeedError"), "text", "The motor speed should be 0.5 ~ 1", shortWait)
            mouseClick(findChild(dialog, "motorSpeedConfirm"))
            wait(200)
            verify(box.visible)
            compare(harness.speedRequests(), [])
            harness.saveScreenshot(dialog, "motor-speed")
            entry.forceActiveFocus()
            keyClick(Qt.Key_Backspace); keyClick("8")
            tryCompare(findChild(dialog, "motorSpeedError"), "text", "", shortWait)
            mouseClick(findChild(dialog, "motorSpeedConfirm"))
            tryVerify(() => !box.visible, shortWait)
            compare(harness.speedRequests(), ["{\"rotateSpeed\":0.8}"])
            compare(harness.toastText, "Succeed!")
            compare(harness.busy, false)
        }

        function test_logSwitchWhileWorking() {
            harness.open("pellar", true, "en", "prod")
            harness.setWorking(true)
            harness.advance(3000)
            harness.quiet()
            const dialog = createTemporaryObject(pellarComponent, testWindow)
            const toggle = findChild(dialog, "statusLogSwitch")
            tryVerify(() => toggle.visible, shortWait)
            compare(toggle.checked, false)
            mouseClick(toggle)
            tryCompare(harness, "logWrites", 1, shortWait)
            compare(harness.lastLogWrite, true)
            compare(toggle.checked, true)
            harness.saveScreenshot(dialog, "log-switch")
        }

        function test_secondGenerationDialogs_data() {
            return [
                { tag: "sorvik", model: "sorvik", second: "SSID", motor: true },
                { tag: "quillon", model: "quillon", second: "IP", motor: true },
                { tag: "tormund", model: "tormund", second: "IP", motor: false },
            ]
        }
        function test_secondGenerationDialogs(data) {
            const dialog = open(data.model, true, "en", "dev")
            tryVerify(() => findChild(dialog, "statusMain") !== null, shortWait)
            tryVerify(() => rowsOf(dialog, "Battery").length === 13, shortWait)
            tryCompare(findChild(dialog, "statusFirmware"), "text", "Firmware Version: v3.0.21", shortWait)
            const labels = texts(dialog, "statusRowLabel")
            verify(labels.indexOf(data.second) >= 0, labels)
            compare(rowsOf(dialog, "Motor").length > 0, data.motor)
            verify(rowsOf(dialog, "Run State").length === 5)
            harness.saveScreenshot(dialog, "gen2-" + data.model)
        }

        function test_secondGenerationDisconnected_data() {
            return [ { tag: "sorvik" }, { tag: "quillon" }, { tag: "tormund" } ]
        }
        function test_secondGenerationDisconnected(data) {
            const dialog = open(data.tag, false, "en", "prod")
            compare(findChild(dialog, "statusMain"), null)
            compare(texts(findChild(dialog, "statusIdentity"), "statusRowLabel"), ["ID", "SSID"])
            compare(findChild(dialog, "statusDialogBox").height, 250)
            harness.saveScreenshot(dialog, "gen2-" + data.tag + "-disconnected")
        }

        function test_batteryViewShowsTheSetFlagsRed() {
            harness.open("sorvik", true, "en", "prod")
            harness.setBatterySafety(0x1001)
            harness.advance(3000)
            harness.quiet()
            const dialog = createTemporaryObject(gen2Component, testWindow)
            tryVerify(() => findChild(dialog, "statusMain") !== null, shortWait)
            let button = null
            tryVerify(() => {
                const buttons = []
                collect(dialog, "statusSafetyButton", buttons)
                button = buttons.find(b => b.visible) || null
                return button !== null && button.parent.parent.row.accent === true
            }, shortWait)
            // Scrolled into view, then tapped.
            const flick = findChild(dialog, "statusMainSections")
            tryVerify(() => flick.contentHeight > flick.height * 2, shortWait)
            flick.contentY = Math.min(button.mapToItem(flick.contentItem, 0, 0).y - 100,
                                      flick.contentHeight - flick.height)
            const inView = button.mapToItem(flick, 0, 0)
            verify(inView.y > 0 && inView.y + button.height < flick.height, "at " + inView.y)
            mouseClick(button)
            tryVerify(() => harness.dialog.main.batteryView !== null, shortWait)
            const card = findChild(testWindow.Window.contentItem, "batteryCard")
            tryVerify(() => card !== null && card.visible, shortWait)
            const list = findChild(card, "batteryRows")
            tryVerify(() => list.count === 10, shortWait)
            const states = []
            for (let i = 0; i < 10; ++i) {
                const row = findChild(list.contentItem, "batteryRow" + i)
                states.push(row ? row.flagState : "missing")
            }
            compare(states, ["set", "clear", "clear", "clear", "clear", "clear", "clear", "clear", "clear", "set"])
            // The hint of the tapped button gives way to the view it opened.
            verify(!button.ToolTip.visible)
            harness.saveScreenshot(dialog, "battery")
            mouseClick(findChild(card, "batteryClose"))
            tryVerify(() => harness.dialog.main.batteryView === null, shortWait)
            // Opened again, a tap outside the card closes it.
            mouseClick(button)
            tryVerify(() => harness.dialog.main.batteryView !== null, shortWait)
            const again = findChild(testWindow.Window.contentItem, "batteryCard")
            tryVerify(() => again !== null && again.visible, shortWait)
            mouseClick(testWindow, 5, 5)
            tryVerify(() => harness.dialog.main.batteryView === null, shortWait)
        }

        function test_diagnosticsEmbedTheMainViewWithTheirOwnButtons() {
            harness.open("sorvik", true, "en", "prod")
            const view = createTemporaryObject(embeddedComponent, testWindow)
            tryVerify(() => rowsOf(view, "Storage").length === 3, shortWait)
            const extra = findChild(view, "extraButton")
            verify(extra !== null)
            const titles = []
            collect(view, "statusSectionTitle", titles)
            const controls = titles.find(t => t.text === "Controls")
            tryVerify(() => extra.mapToItem(view, 0, 0).y > controls.mapToItem(view, 0, 0).y, shortWait)
            harness.saveScreenshot(view, "embedded")
        }

        function test_pulledLinkShowsTheIdentityAtTheNextRebuild() {
            const dialog = open("quillon", true, "en", "prod")
            tryVerify(() => findChild(dialog, "statusMain") !== null, shortWait)
            harness.disconnectScanner()
            verify(findChild(dialog, "statusMain") !== null)
            harness.dialog.rebuild()
            tryVerify(() => findChild(dialog, "statusMain") === null, shortWait)
            compare(texts(findChild(dialog, "statusIdentity"), "statusRowLabel"), ["ID", "SSID"])
            harness.saveScreenshot(dialog, "gen2-unplugged")
        }
    }
}
