import QtQuick
import QtTest
import Qt.labs.lottieqt
import "../../../../support/qml/ReadingDirection.js" as Reading
import widgets

// The receiver's pages on their real QML and controllers, over the receiver simulator.
Item {
    id: root
    width: 375
    height: 667

    function page(path) {
        const component = Qt.createComponent(kavoQmlDir + path)
        if (component.status !== Component.Ready) console.warn(component.errorString())
        return component
    }

    function find(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], name)
            if (found) return found
        }
        if (item.contentItem && item.contentItem !== item) {
            const inContent = find(item.contentItem, name)
            if (inContent) return inContent
        }
        return null
    }

    function findText(item, text) {
        if (!item) return null
        if (item.text !== undefined && item.text === text && item.visible) return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = findText(kids[i], text)
            if (found) return found
        }
        if (item.contentItem && item.contentItem !== item) return findText(item.contentItem, text)
        return null
    }

    TestCase {
        id: test
        name: "ReceiverPages"
        when: windowShown

        function open(path) {
            const made = createTemporaryObject(page(path), root, {width: root.width, height: root.height})
            verify(made, path)
            return made
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        // Every page of the receiver's family turns with the language, at once: in Arabic the
        // header's back at the right and pointing right, a known part of the page at its
        // mirrored side; in English again as it was.
        function test_rightToLeftLanguagesMirrorTheModulesPages_data() {
            return [
                { tag: "status details", page: "status/StatusDetailsPage.qml",
                  probe: "statusAreaCaption", probeRightInArabic: true, shot: "kavo-status-details" },
                { tag: "RTK settings", page: "settings/RTKSettingsPage.qml",
                  probe: "", shot: "kavo-rtk-settings" },
                { tag: "static station", page: "measure/StaticStationPage.qml",
                  probe: "", shot: "kavo-static-station" },
                { tag: "file export", page: "measure/FileExportPage.qml",
                  probe: "settingSelectArrow", probeRightInArabic: false, shot: "kavo-file-export" },
                { tag: "APN", page: "settings/apn/ApnSettingsPage.qml",
                  probe: "deviceUsernameText", probeRightInArabic: true, shot: "kavo-apn" },
            ]
        }

        function test_rightToLeftLanguagesMirrorTheModulesPages(row) {
            let shown = null
            if (row.tag === "APN") {
                shown = openApn()
            } else {
                verify(harness.open(true, 1))
                shown = open(row.page)
            }
            const back = find(shown, "kavoHeaderBack")
            // Parts of the page may be made anew as the texts change: each look finds it again.
            const probe = () => row.probe === "" ? null : find(shown, row.probe)
            verify(row.probe === "" || probe(), row.probe)
            waitForRendering(shown)
            compare(Reading.across(back, root) < 0.5, true)
            const english = Reading.shownOf(grabImage(root), back)
            try {
                verify(harness.setLanguage("ar"))
                tryVerify(() => Reading.across(back, root) > 0.5, shortWait)
                if (row.probe !== "")
                    tryVerify(() => (Reading.across(probe(), root) > 0.5) === row.probeRightInArabic,
                              shortWait, row.probe)
                waitForRendering(shown)
                verify(Reading.isMirrorImage(Reading.shownOf(grabImage(root), back), english))
                harness.saveArtifact(shown, row.shot + "-ar.png")
            } finally {
                verify(harness.setLanguage("en"))
            }
            tryVerify(() => Reading.across(back, root) < 0.5, shortWait)
            if (row.probe !== "")
                compare(Reading.across(probe(), root) > 0.5, !row.probeRightInArabic)
            harness.saveArtifact(shown, row.shot + "-en.png")
            shown.destroy()
        }

        // The caption sits above the two rows of cells, clear of the first icon.
        function test_statusBandsCaptionClearsItsCells() {
            verify(harness.open(true, 1))
            const details = open("status/StatusDetailsPage.qml")
            waitForRendering(details)
            const caption = find(details, "statusAreaCaption")
            const cell = find(details, "statusCellSatellites")
            const captionBottom = caption.mapToItem(null, 0, caption.height).y
            verify(captionBottom <= cell.mapToItem(null, 0, 0).y,
                   "caption bottom " + captionBottom + " over the first cell")
            const area = find(details, "statusArea")
            const box = find(details, "statusAreaBox")
            verify(area.mapToItem(box, 0, area.height).y <= box.height)
        }

        function test_statusDetailsKeepsTheNewest999LinesAndFollowsUnlessHeld() {
            verify(harness.open(true, 1))
            harness.holdAnimations()
            let details = open("status/StatusDetailsPage.qml")
            verify(findText(details, "Status information"))
            verify(findText(details, "Data"))
            verify(findText(details, "No Device"))
            compare(find(details, "statusAreaBox").height, 90 * UiDimens.w)
            const view = find(details, "kavoDataView")
            const list = view.list
            compare(list.count, 0)

            harness.sendChunks(1, 1200)
            compare(list.count, 999)
            compare(view.lines.line(0), "chunk 202")
            compare(view.lines.line(998), "chunk 1200")
            wait(0)
            harness.step(300)
            harness.step(16)
            verify(list.atYEnd, "the list follows to its end")
            verify(list.contentY > 0)
            harness.saveArtifact(details, "kavo-status-details.png")

            // Held down: new lines do not move the list.
            mousePress(list, list.width / 2, list.height / 2)
            tryVerify(() => !view.lines.autoScroll, shortWait)
            const held = list.contentY
            harness.sendChunks(1201, 1210)
            wait(0)
            harness.step(320)
            compare(list.contentY, held)
            mouseRelease(list, list.width / 2, list.height / 2)
            verify(view.lines.autoScroll)
            harness.sendChunks(1211, 1211)
            wait(0)
            harness.step(320)
            harness.step(16)
            verify(list.atYEnd)
            compare(view.lines.line(998), "chunk 1211")

            // Leaving and opening again starts empty.
            details.destroy()
            wait(0)
            details = open("status/StatusDetailsPage.qml")
            compare(find(details, "kavoDataView").list.count, 0)
        }

        function test_rtkSettingsShowsItsHeaderAndBackClosesIt() {
            verify(harness.open(false, 1))
            harness.popToRoot()
            verify(harness.pushNamed("/RTKSettingsPage"))
            compare(harness.routeCount, 2)
            compare(harness.topRoutePage(), "RTKSettingsPage.qml")
            const settings = open("settings/RTKSettingsPage.qml")
            verify(findText(settings, "RTK设置"))
            compare(find(settings, "rtkSettingsArea").color, Qt.color("white"))
            harness.saveArtifact(settings, "kavo-rtk-settings.png")
            mouseClick(find(settings, "kavoHeaderBack"))
            compare(harness.routeCount, 1)
        }

        function test_aProjectWithoutPointsAsksForOneAndConfirmOpensTheCreatePage() {
            verify(harness.open(false, 0))
            harness.popToRoot()
            verify(harness.pushNamed("/StaticMeasurePage"))
            const station = open("measure/StaticStationPage.qml")
            tryVerify(() => harness.modalActive(), shortWait)
            verify(!harness.modalDismissible())
            const dialog = harness.modalDialog()
            compare(dialog.title, "No points")
            compare(dialog.contentProperties.text,
                    "There are no points available for this project, so create a new one?")
            harness.tapBarrier()
            verify(harness.modalActive())
            dialog.confirm()
            verify(!harness.modalActive())
            compare(harness.routeCount, 2)
            compare(harness.topRoutePage(), "PointCreateStandIn.qml")
            station.destroy()
        }

        function test_cancelOfNoPointsReturnsToTheRoot() {
            verify(harness.open(false, 0))
            harness.popToRoot()
            verify(harness.pushNamed("/StaticMeasurePage"))
            open("measure/StaticStationPage.qml")
            tryVerify(() => harness.modalActive(), shortWait)
            harness.modalDialog().cancel()
            verify(!harness.modalActive())
            compare(harness.routeCount, 1)
            compare(harness.topRoutePage(), "Root.qml")
        }

        function test_endWorkSendsRoverAndIsDisabledUntilTheAcknowledgement() {
            verify(harness.open(true, 1))
            harness.answer("ROVER", "silent")
            const station = open("measure/StaticStationPage.qml")
            verify(findText(station, "Static stations"))
            verify(findText(station, "working"))
            const animation = find(station, "workingAnimation")
            tryCompare(animation, "status", LottieAnimation.Ready, shortWait)
            compare(animation.loops, LottieAnimation.Infinite)
            const button = find(station, "stopWorkButton")
            verify(button.enabled)
            verify(findText(button, "End Work"))
            // The software renderer draws the still rings in the animation's place.
            compare(find(station, "workingStill").visible,
                    station.GraphicsInfo.api === GraphicsInfo.Software)
            const label = find(station, "workingText")
            verify(label.contentWidth <= label.width + 1, "\"working\" stays in the inner circle")
            harness.saveArtifact(station, "kavo-static-station-working.png")

            mouseClick(find(button, "commonButtonBox"))
            verify(!button.enabled)
            harness.pass(100)
            compare(harness.written("ROVER"), [harness.pythonSentence("OV,ROVER")])
            // Taps on the disabled button do nothing.
            mouseClick(find(button, "commonButtonBox"))
            harness.pass(100)
            compare(harness.written("ROVER").length, 1)
            harness.report(["OV,ROVER,ACK"])
            verify(button.enabled)
            verify(!harness.toastVisible())
        }

        function test_endWorkWithoutAReceiverWarnsAndStaysEnabled() {
            verify(harness.open(false, 1))
            const station = open("measure/StaticStationPage.qml")
            const button = find(station, "stopWorkButton")
            mouseClick(find(button, "commonButtonBox"))
            tryVerify(() => harness.toastVisible(), shortWait)
            compare(harness.toastText(), "The device is not connected")
            verify(button.enabled)
        }

        function test_fileExportIsAFixedFormThatDoesNothing() {
            verify(harness.open(false, 1))
            harness.popToRoot()
            const form = open("measure/FileExportPage.qml")
            verify(findText(form, "File Export"))
            const rows = [["dataFileRow", "data file"], ["fileFormatRow", "File Format"],
                          ["unitRow", "unit"]]
            for (const [name, label] of rows) {
                const row = find(form, name)
                verify(row, name)
                compare(row.label, label)
                verify(row.enabled)
                compare(find(row, "settingSelectValue").text, "84")
                mouseClick(find(row, "settingSelectBox"))
            }
            mouseClick(find(find(form, "exportButton"), "commonButtonBox"))
            wait(0)
            compare(harness.routeCount, 1)
            verify(!harness.toastVisible())
            verify(!harness.modalActive())
            harness.saveArtifact(form, "kavo-file-export.png")
        }

        function openApn() {
            verify(harness.open(true, 1))
            harness.reply("IMEIGET", ["OV,IMEI,0,861234567890123"])
            harness.reply("IMSIGET", ["OV,IMSI,0,222011234567890"])
            harness.reply("APNGET", ["OV,APN,0,old.apn,olduser,oldpw"])
            harness.report(["OV,APN,0,old.apn,olduser,oldpw", "OV,COPS,0,22201"])
            const apn = open("settings/apn/ApnSettingsPage.qml")
            harness.pass(100)
            return apn
        }

        function test_apnPageShowsTheReceiverPresetsAndSaves() {
            const apn = openApn()
            verify(findText(apn, "Access Point Names"))
            compare(find(apn, "deviceApnText").text, "APN  old.apn")
            compare(find(apn, "deviceUsernameText").text, "Username  olduser")
            compare(find(apn, "devicePasswordText").text, "Password  ******")
            compare(find(apn, "imeiText").text, "IMEI  861234567890123")
            compare(find(apn, "imsiText").text, "IMSI  222011234567890")
            const presets = find(apn, "presetList")
            compare(presets.count, 2)
            compare(presets.height, root.height * 0.3)
            // The rows are laid out on the next frame.
            tryVerify(() => findText(presets, "  mobile.vodafone.it"), shortWait)
            verify(findText(presets, "Vodafone IT").font.bold)
            verify(findText(presets, "  web.omnitel.it"))
            harness.saveArtifact(apn, "kavo-apn-presets.png")

            const apnField = find(apn, "apnField")
            const userField = find(apn, "usernameField")
            const passwordField = find(apn, "passwordField")
            compare(passwordField.echoMode, TextInput.Password)
            compare(apnField.text, "old.apn")
            // A preset replaces the APN name only.
            const flick = find(apn, "apnFormFlick")
            flick.contentY = flick.contentHeight - flick.height
            wait(0)
            mouseClick(findText(presets, "  mobile.vodafone.it"))
            compare(apnField.text, "mobile.vodafone.it")
            compare(userField.text, "olduser")

            typeInto(apnField, "internet")
            typeInto(userField, "u")
            typeInto(passwordField, "p")
            harness.answer("APNMES", "silent")
            mouseClick(find(find(apn, "saveButton"), "commonButtonBox"))
            verify(!apnField.enabled)
            verify(!find(apn, "saveButton").enabled)
            harness.pass(100)
            compare(harness.written("APNMES"), [harness.pythonSentence("OV,APNMES,internet,u,p,")])
            harness.reply("APNGET", ["OV,APN,0,internet,u,p"])
            harness.report(["OV,APNMES,ACK"])
            tryVerify(() => harness.toastVisible(), shortWait)
            compare(harness.toastText(), "Operation successful")
            verify(apnField.enabled)
            harness.pass(100)
            compare(find(apn, "deviceApnText").text, "APN  internet")
            compare(find(apn, "devicePasswordText").text, "Password  ******")
        }

        function test_eachSaveOutcomeHasItsToast_data() {
            return [
                {tag: "nack", answer: "nack", wait: 100, toast: "Setting error"},
                {tag: "silent", answer: "silent", wait: 15100, toast: "Response timeout"},
                {tag: "failWrite", answer: "failWrite", wait: 100, toast: "Setting error"},
            ]
        }

        function test_eachSaveOutcomeHasItsToast(data) {
            const apn = openApn()
            harness.answer("APNMES", data.answer)
            harness.hideToast()
            mouseClick(find(find(apn, "saveButton"), "commonButtonBox"))
            harness.pass(data.wait)
            verify(harness.toastVisible())
            compare(harness.toastText(), data.toast)
            verify(find(apn, "apnField").enabled)
        }

        function test_aPastedApnIsCut() {
            const apn = openApn()
            const apnField = find(apn, "apnField")
            apnField.forceActiveFocus()
            apnField.selectAll()
            apnField.insert(0, "x".repeat(40))
            compare(apnField.text.length, 32)
        }

        function test_withoutAReceiverTheApnPageIsEmptyAndSaveSaysNoDevice() {
            verify(harness.open(false, 1))
            const apn = open("settings/apn/ApnSettingsPage.qml")
            compare(find(apn, "deviceApnText").text, "APN  --")
            compare(find(apn, "imeiText").text, "IMEI  --")
            compare(find(apn, "imsiText").text, "IMSI  --")
            compare(find(apn, "apnField").text, "")
            compare(find(apn, "presetList").count, 0)
            mouseClick(find(find(apn, "saveButton"), "commonButtonBox"))
            tryVerify(() => harness.toastVisible(), shortWait)
            compare(harness.toastText(), "No Device")
        }

        function test_theSimPanelOfASilentReceiverStaysDashed() {
            verify(harness.open(true, 1))
            for (const name of ["IMEIGET", "IMSIGET", "APNGET"]) harness.answer(name, "silent")
            const apn = open("settings/apn/ApnSettingsPage.qml")
            harness.pass(100)
            compare(harness.written("IMEIGET").length, 1)
            compare(harness.written("IMSIGET").length, 0)
            harness.pass(15000)
            compare(harness.written("IMSIGET").length, 1)
            compare(find(apn, "imeiText").text, "IMEI  --")
            compare(find(apn, "imsiText").text, "IMSI  --")
        }
    }
}
