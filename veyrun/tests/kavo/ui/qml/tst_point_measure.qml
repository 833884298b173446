import QtQuick
import QtQuick.Controls
import QtTest
import kavo.ui
import "../../../support/qml/ReadingDirection.js" as Reading
import widgets

// The point measurement page opened by name through the shell's route generator, on the
// receiver simulator with the real sampler, the module's store and the modal layer.
Item {
    id: root
    width: 375
    height: 667

    Component {
        id: shellComponent
        Item {
            id: shell
            anchors.fill: parent
            property alias stack: stack
            StackView {
                id: stack
                anchors.fill: parent
            }
            Connections {
                target: Navigator
                function onPushed(page, properties) { stack.push(page, properties, StackView.Immediate) }
                function onPopped() { stack.pop(StackView.Immediate) }
                function onReplacedTop(page, properties) { stack.replace(page, properties, StackView.Immediate) }
            }
            KavoModalLayer {
                anchors.fill: parent
                modal: KavoModal
                blurSource: stack
            }
        }
    }

    TestCase {
        name: "PointMeasurePage"
        when: windowShown

        property var shell

        function init() {
            harness.holdAnimations()
            harness.popToRoot()
        }

        // A world, the shell over it and the page opened by name.
        function openPage(height, locale) {
            verify(harness.openMeasureWorld(height, locale === undefined ? "en_US" : locale))
            shell = createTemporaryObject(shellComponent, root)
            // The root route's page, then the measurement page.
            shell.stack.push(Qt.resolvedUrl("Blank.qml"), {}, StackView.Immediate)
            verify(harness.pushNamed("/PointMeasurePage"))
            compare(harness.topRoutePage(), "PointMeasurePage.qml")
            const page = shell.stack.currentItem
            verify(page)
            harness.pass(5)
            return page
        }

        function field(page, name) { return findChild(page, name) }

        // Types over the field's whole text; an empty text deletes it.
        function typeInto(item, text) {
            mouseClick(item)
            item.selectAll()
            if (text === "") keyClick(Qt.Key_Backspace)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function test_thePageShowsItsFourRowsAndTheStoredHeight() {
            const page = openPage(1.8)
            compare(findChild(page, "kavoHeaderTitle").text, "Point measurement")
            const nameRow = findChild(page, "pointNameRow")
            compare(nameRow.label, "Name")
            compare(nameRow.errorText, "Cannot be empty")
            const sampling = findChild(page, "samplingRow")
            compare(sampling.label, "Number of acquisitions")
            compare(sampling.tabs, ["5", "10", "20", "35", "50"])
            compare(sampling.selectedIndex, 0)
            const smoothing = findChild(page, "smoothingRow")
            compare(smoothing.label, "Smooth Mode")
            compare(smoothing.value, "Sample average")
            verify(!smoothing.enabled)
            compare(findChild(page, "heightRow").label, "Phase center height (m)")
            compare(field(page, "heightField").text, "1.8")
            verify(findChild(page, "schematicHelp").visible)
            const start = findChild(page, "startButton")
            compare(start.text, "start")
            verify(!start.enabled)
            waitForRendering(page)
            verify(harness.saveArtifact(page, "kavo-point-measure.png"))

            typeInto(field(page, "pointNameField"), "P")
            compare(nameRow.errorText, "")
            verify(start.enabled)
            typeInto(field(page, "pointNameField"), "")
            compare(field(page, "pointNameField").text, "")
            compare(nameRow.errorText, "Cannot be empty")
            verify(!start.enabled)
        }

        // The page turns with the language, at once: in Arabic the back at the right and
        // pointing right, the help button at the left, the height keeping its digits; in
        // English again as it was.
        function test_rightToLeftLanguagesMirrorThePage() {
            const page = openPage(1.8)
            waitForRendering(page)
            const back = findChild(page, "kavoHeaderBack")
            const help = findChild(page, "schematicHelp")
            verify(Reading.across(back, root) < 0.5)
            verify(Reading.across(help, root) > 0.5)
            const english = Reading.shownOf(grabImage(root), back)
            try {
                verify(harness.setLanguage("ar"))
                tryVerify(() => Reading.across(back, root) > 0.5, shortWait)
                // The row is laid out again on the next polish.
                tryVerify(() => Reading.across(help, root) < 0.5, shortWait)
                verify(findChild(page, "kavoHeaderTitle").text !== "Point measurement")
                compare(field(page, "heightField").text, "1.8")
                waitForRendering(page)
                verify(Reading.isMirrorImage(Reading.shownOf(grabImage(root), back), english))
                verify(harness.saveArtifact(page, "kavo-point-measure-ar.png"))
            } finally {
                verify(harness.setLanguage("en"))
            }
            tryVerify(() => Reading.across(back, root) < 0.5, shortWait)
            tryVerify(() => Reading.across(help, root) > 0.5, shortWait)
            compare(findChild(page, "kavoHeaderTitle").text, "Point measurement")
        }

        function test_withoutAStoredHeightTheFieldShowsZero() {
            const page = openPage(null)
            compare(field(page, "heightField").text, "0.0")
        }

        function test_theHeightFieldKeepsOnlyDigitsWithOnePointAndAtMost20() {
            const page = openPage(null)
            const height = field(page, "heightField")
            // What the page keeps for the measurement is what the field shows.
            const cases = [
                {typed: "1a2.5x", shown: "12.5"},
                {typed: "1234567890123456789012345", shown: "12345678901234567890"},
                {typed: "1.5-", shown: "1.5"},
                {typed: "2a", shown: "2"},
            ]
            for (const row of cases) {
                typeInto(height, row.typed)
                compare(height.text, row.shown, row.typed)
                compare(page.controller.heightText, row.shown, row.typed + " kept")
            }
            // An emptied field counts as 0 and shows "0.0" at the next redraw: at once when
            // the height changes with it, else with the next change of the screen.
            typeInto(height, "")
            compare(height.text, "0.0")
            typeInto(height, "")
            compare(height.text, "")
            typeInto(field(page, "pointNameField"), "A")
            compare(height.text, "0.0")
            // Typing does not store the height.
            compare(harness.storedDeviceHeight(), 0)
        }

        function test_aMeasurementRunsEndToEnd() {
            const page = openPage(null)
            harness.feed(0, 1)
            typeInto(field(page, "pointNameField"), "P09")
            mouseClick(findChild(page, "tab_10"))
            compare(findChild(page, "samplingRow").selectedIndex, 1)
            typeInto(field(page, "heightField"), "1.5")
            compare(harness.storedDeviceHeight(), 0)
            mouseClick(findChild(page, "startButton"))
            compare(harness.storedDeviceHeight(), 1.5)
            harness.pass(5)
            verify(harness.modalActive())
            const count = findChild(shell, "progressCount")
            const total = findChild(shell, "progressTotal")
            verify(count)
            compare(findChild(shell, "progressTitle").text, "Measuring")
            compare(count.text, "--")
            compare(total.text, "\u2009/--")
            verify(!findChild(page, "startButton").enabled)
            compare(findChild(page, "startButton").text, "Measuring")
            // It fades in over 100 ms over a black barrier while the page behind blurs to 4.
            verify(Qt.colorEqual(findChild(shell, "kavoModalBarrier").color, Qt.rgba(0, 0, 0, 60 / 255)))
            harness.step(48)
            fuzzyCompare(findChild(shell, "kavoModalContent").opacity, 0.48, 0.02)
            fuzzyCompare(findChild(shell, "kavoModalBlur").deviation, 4 * 0.48, 0.1)
            harness.step(64)
            compare(findChild(shell, "kavoModalContent").opacity, 1)
            compare(findChild(shell, "kavoModalBlur").deviation, 4)
            // Neither a tap beside the card nor the back key closes it.
            mouseClick(shell, 5, 5)
            verify(KavoModal.back())
            verify(harness.modalActive())
            waitForRendering(shell)
            verify(harness.saveArtifact(shell, "kavo-progress-dialog.png"))

            // The first fixed sample is counted against the total.
            const firstFixed = 0
            harness.feed(firstFixed, firstFixed + 1)
            compare(count.text, "1")
            compare(total.text, "\u2009/10")
            // The receiver falls silent right after the tenth sample: the point still comes.
            const last = harness.fixtureIndexOf("081215.00")
            verify(last > 0)
            harness.feed(firstFixed + 1, last + 1)
            tryVerify(function() { harness.pass(20); return harness.storedPoints().length === 1 }, shortWait)
            harness.pass(20)

            const point = harness.storedPoints()[0]
            const mean = harness.pythonMean(10)
            compare(point.name, "P09")
            compare(point.type, "measuring")
            fuzzyCompare(point.b, mean.lat, 1e-9)
            fuzzyCompare(point.l, mean.lon, 1e-9)
            fuzzyCompare(point.h, mean.alt - 1.5, 1e-9)
            compare(point.deviceHeight, 1.5)
            compare(point.deviceHeightType, "antennaHeight")
            compare(harness.spoken(), ["saved"])
            compare(harness.toastText(), "saved")
            verify(!harness.modalActive())
            compare(harness.topRoutePage(), "PointDetailStandIn.qml")
            compare(harness.topRouteProperties().arguments, {"pointId": point.id})
            compare(findChild(shell.stack.currentItem, "pointDetailArgument").text, point.id)
            // The measurement page lies under the point's page, the next name ready.
            compare(harness.routeCount, 3)
            const under = shell.stack.get(1)
            compare(under, page)
            compare(field(page, "pointNameField").text, "P10")
            verify(findChild(page, "startButton").enabled)
        }

        function slideToTheEnd(control) {
            const y = control.height / 2
            mousePress(control, 10, y)
            for (let i = 1; i <= 10; ++i)
                mouseMove(control, 10 + (control.width + 20) * i / 10, y)
            mouseRelease(control, 10 + control.width + 20, y)
        }

        function test_slidingToTheEndCancelsAndNothingIsStored() {
            const page = openPage(null)
            harness.feed(0, 1)
            typeInto(field(page, "pointNameField"), "P1")
            mouseClick(findChild(page, "tab_10"))
            mouseClick(findChild(page, "startButton"))
            harness.pass(5)
            harness.feed(0, 4)
            // The receiver is lost: the dialog stays and the count waits.
            harness.pass(3000)
            verify(harness.modalActive())
            harness.step(100)
            slideToTheEnd(findChild(shell, "slideCancel"))
            harness.pass(5)
            compare(harness.toastText(), "measurement termination")
            verify(!harness.modalActive())
            harness.feed(0, harness.fixtureSize())
            harness.pass(2000)
            compare(harness.storedPoints().length, 0)
            compare(harness.spoken(), [])
            compare(harness.topRoutePage(), "PointMeasurePage.qml")
        }

        function test_startWithoutAFixOrWithoutAReceiverOnlyWarns() {
            const page = openPage(null)
            // A float solution.
            harness.feed(2, 3)
            typeInto(field(page, "pointNameField"), "P1")
            mouseClick(findChild(page, "startButton"))
            harness.pass(5)
            compare(harness.toastText(), "GPS non-fixed solution")
            verify(Qt.colorEqual(harness.toastColor(), "#F2FF6134"))
            verify(!harness.modalActive())
            harness.feed(0, 1)
            harness.dropReceiver()
            mouseClick(findChild(page, "startButton"))
            harness.pass(5)
            compare(harness.toastText(), "No device")
            verify(!harness.modalActive())
        }

        function openSchematic(page) {
            const before = harness.routeCount
            mouseClick(findChild(page, "schematicHelp"))
            compare(harness.routeCount, before + 1)
            return shell.stack.currentItem
        }

        function test_theSchematicSlidesInFadesAndReturnsToTheEntries() {
            const page = openPage(null, "de_DE")
            typeInto(field(page, "pointNameField"), "K7")
            const schematic = openSchematic(page)
            const sheet = findChild(schematic, "schematicSheet")
            compare(findChild(schematic, "kavoHeaderTitle").text, "Antenna schematic")
            verify(String(findChild(schematic, "schematicLabels").source)
                   .endsWith("image_antenna_height_discription_en.png"))
            // The page under it stays drawn while it comes in.
            verify(page.visible)
            harness.step(96)
            verify(sheet.x > 0 && sheet.x < root.width)
            verify(schematic.shown > 0 && schematic.shown < 1)
            // The curve (0.4, 0, 0.2, 1) is ahead of a straight line by then.
            verify(schematic.shown > 96 / 300)
            compare(findChild(schematic, "schematicBlur").deviation, 5 * schematic.shown)
            harness.step(224)
            compare(schematic.shown, 1)
            compare(sheet.x, 0)
            compare(sheet.opacity, 1)
            compare(findChild(schematic, "schematicBlur").deviation, 5)
            waitForRendering(schematic)
            verify(harness.saveArtifact(schematic, "kavo-schematic-en.png"))

            mouseClick(findChild(schematic, "kavoHeaderBack"))
            harness.step(320)
            compare(harness.topRoutePage(), "PointMeasurePage.qml")
            compare(shell.stack.currentItem, page)
            compare(field(page, "pointNameField").text, "K7")
        }

        function test_everyChineseLocaleGetsTheChineseLabels() {
            const cases = [["zh_TW", "zh"], ["zh_CN", "zh"], ["ja_JP", "en"], ["fr_FR", "en"]]
            for (let i = 0; i < cases.length; ++i) {
                harness.popToRoot()
                const page = openPage(null, cases[i][0])
                const schematic = openSchematic(page)
                harness.step(320)
                verify(String(findChild(schematic, "schematicLabels").source)
                       .endsWith("image_antenna_height_discription_" + cases[i][1] + ".png"),
                       cases[i][0])
                if (cases[i][0] === "zh_TW") {
                    waitForRendering(schematic)
                    verify(harness.saveArtifact(schematic, "kavo-schematic-zh.png"))
                }
                shell.destroy()
            }
        }
    }
}
