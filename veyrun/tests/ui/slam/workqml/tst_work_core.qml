import QtQuick
import QtQuick.Controls
import QtTest
import ui.slam

Item {
    id: testWindow
    width: 480
    height: 760

    Rectangle {
        id: liveView
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#1E3A5F" }
            GradientStop { position: 1; color: "#7A4E2D" }
        }
    }

    Component {
        id: dialogComponent
        SlamJobConfigDialog {
            anchors.fill: parent
            controller: harness.jobConfig
            backdrop: liveView
        }
    }
    Component {
        id: panelComponent
        SlamViewControlPanel {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            controller: harness.panel
            renderModeController: harness.renderMode
            backdrop: liveView
        }
    }
    Component {
        id: frameComponent
        StackView {
            anchors.fill: parent
            initialItem: Item {}
        }
    }
    Component {
        id: framePage
        ControlPointPage { title: "Frame" }
    }

    TestCase {
        name: "WorkCore"
        when: windowShown

        function openDialog() {
            harness.resetScanner()
            harness.startWork()
            tryVerify(() => harness.jobConfig !== null, shortWait)
            const dialog = createTemporaryObject(dialogComponent, testWindow)
            verify(dialog)
            dialog.forceActiveFocus()
            return dialog
        }

        function test_rootPageDefaults() {
            const dialog = openDialog()
            compare(findChild(dialog, "frameTitle").text, "Job Configuration")
            const button = findChild(dialog, "projectionButton")
            compare(button.text, "Disable")
            verify(!button.enabled)
            compare(findChild(dialog, "orientationDescription").text,
                    "The real-time orientation function needs to be used in conjunction with RTK")
            harness.saveScreenshot(dialog, "root")
            mouseClick(findChild(dialog, "confirmButton"))
            tryCompare(harness, "resultText", '{"realtimeOrientation":false}', shortWait)
            tryCompare(harness, "startRequests", 1, shortWait)
        }

        function test_orientationFlowReturnsTheChosenProjection() {
            const dialog = openDialog()
            mouseClick(findChild(dialog, "orientationSwitch"))
            const button = findChild(dialog, "projectionButton")
            tryVerify(() => button.enabled, shortWait)
            compare(button.text,
                    "Some parameters are missing. Please configure all projection parameters.")
            mouseClick(button)
            const nav = findChild(dialog, "jobConfigNavigator")
            tryCompare(nav, "busy", false, shortWait)
            compare(nav.depth, 2)
            const page = nav.currentItem
            compare(findChild(page, "frameTitle").text, "Real-time Orientation")

            const source = findChild(page, "sourceField")
            compare(source.text, "WGS ")
            source.forceActiveFocus()
            const sources = findChild(page, "sourceSuggestions")
            tryCompare(sources, "count", 2, shortWait)
            tryVerify(() => sources.visible && sources.height > 0, shortWait)
            waitForRendering(sources)
            compare(sources.itemAtIndex(0).text, "WGS 84")
            mouseClick(sources.itemAtIndex(0))
            compare(source.text, "WGS 84")

            const target = findChild(page, "targetField")
            compare(target.text, "WGS 84 / UTM zone")
            target.forceActiveFocus()
            target.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const c of "utm zone 50") keyClick(c)
            const targets = findChild(page, "targetSuggestions")
            tryCompare(targets, "count", 2, shortWait)
            tryVerify(() => targets.visible && targets.height > 0, shortWait)
            waitForRendering(targets)
            compare(targets.itemAtIndex(0).text, "WGS 84 / UTM zone 50N")
            harness.saveScreenshot(dialog, "projection")
            mouseClick(targets.itemAtIndex(0))
            compare(target.text, "WGS 84 / UTM zone 50N")

            // Escape pops the nested page first.
            dialog.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(nav, "depth", 1, shortWait)
            tryCompare(nav, "busy", false, shortWait)
            compare(button.text, "WGS 84 → WGS 84 / UTM zone 50N")
            mouseClick(findChild(dialog, "confirmButton"))
            tryCompare(harness, "resultText",
                       '{"projectionConfig":{"sourceProjText":{"name":"WGS 84","text":"+proj=longlat +datum=WGS84 +no_defs"},'
                       + '"targetProjText":{"name":"WGS 84 / UTM zone 50N","text":"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"}},'
                       + '"realtimeOrientation":true}', shortWait)
            tryCompare(harness, "startRequests", 1, shortWait)
            // The start succeeded; the projection file has no file service to go to here.
            tryCompare(harness, "toasts", "Succeed!|Operation failed!", shortWait)
        }

        function test_clearingTheTargetKeepsTheSourceAndWritesNoFile() {
            const dialog = openDialog()
            mouseClick(findChild(dialog, "orientationSwitch"))
            const button = findChild(dialog, "projectionButton")
            tryVerify(() => button.enabled, shortWait)
            mouseClick(button)
            const nav = findChild(dialog, "jobConfigNavigator")
            tryCompare(nav, "busy", false, shortWait)
            const page = nav.currentItem

            const source = findChild(page, "sourceField")
            source.forceActiveFocus()
            const sources = findChild(page, "sourceSuggestions")
            tryVerify(() => sources.count > 0 && sources.visible && sources.height > 0, shortWait)
            waitForRendering(sources)
            mouseClick(sources.itemAtIndex(0))
            compare(source.text, "WGS 84")

            const target = findChild(page, "targetField")
            target.forceActiveFocus()
            target.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const c of "utm zone 50") keyClick(c)
            const targets = findChild(page, "targetSuggestions")
            tryCompare(targets, "count", 2, shortWait)
            tryVerify(() => targets.visible && targets.height > 0, shortWait)
            waitForRendering(targets)
            mouseClick(targets.itemAtIndex(0))
            compare(target.text, "WGS 84 / UTM zone 50N")

            mouseClick(findChild(page, "targetClear"))
            compare(target.text, "")
            compare(source.text, "WGS 84")

            dialog.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(nav, "depth", 1, shortWait)
            tryCompare(nav, "busy", false, shortWait)
            compare(button.text,
                    "Some parameters are missing. Please configure all projection parameters.")
            mouseClick(findChild(dialog, "confirmButton"))
            // Without both sides the job goes without orientation.
            tryCompare(harness, "resultText", '{"realtimeOrientation":false}', shortWait)
            tryCompare(harness, "startRequests", 1, shortWait)
            // The job starts; with one side missing no projection file is attempted.
            tryCompare(harness, "toasts", "Succeed!", shortWait)
            wait(300)
            compare(harness.toasts, "Succeed!")
        }

        function test_escapeOnTheRootPageClosesWithoutAResult() {
            const dialog = openDialog()
            keyClick(Qt.Key_Escape)
            tryCompare(harness, "resultText", "none", shortWait)
            wait(200)
            compare(harness.startRequests, 0)
            compare(harness.toasts, "")
        }

        function test_unknownRoutesAreRefusedAndThePathPageOpensByName() {
            const dialog = openDialog()
            ignoreWarning(/no page for the route/)
            verify(!dialog.openRoute("/jobConfig/other"))
            const nav = findChild(dialog, "jobConfigNavigator")
            compare(nav.depth, 1)
            verify(dialog.openRoute("/jobConfig/path"))
            tryCompare(nav, "busy", false, shortWait)
            compare(findChild(nav.currentItem, "frameTitle").text, "Orientation Configuration")
            dialog.back()
            tryCompare(nav, "depth", 1, shortWait)
            dialog.back()
            tryCompare(harness, "resultText", "none", shortWait)
        }

        function test_panelXrayAndSliders() {
            harness.resetViewer(true, 250)
            const panel = createTemporaryObject(panelComponent, testWindow)
            verify(panel)
            compare(panel.height, testWindow.height * 0.4)
            compare(findChild(panel, "pointSizeTitle").text, "Point size (3.00)")
            compare(findChild(panel, "resolutionTitle").text, "Resolution (0.25)")
            const xray = findChild(panel, "xrayButton")
            compare(findChild(xray, "circleButtonFill").color, Qt.rgba(0, 0, 0, 0.35))
            mouseClick(xray)
            compare(harness.viewerCalls("apiSetRenderMode").length, 1)
            tryCompare(findChild(xray, "circleButtonFill"), "color", Qt.color("#277EFF"), shortWait)
            harness.saveScreenshot(panel, "panel")

            const slider = findChild(panel, "resolutionSlider")
            mousePress(slider, slider.leftPadding + slider.availableWidth * 0.5, slider.height / 2)
            mouseMove(slider, -50, slider.height / 2)
            mouseRelease(slider, -50, slider.height / 2)
            tryCompare(findChild(panel, "resolutionTitle"), "text", "Resolution (0.02)", shortWait)
            const sent = harness.viewerCalls("apiSetCloudResolutions")
            verify(sent.length > 0)
            verify(sent[sent.length - 1].endsWith(" 0.02"), sent[sent.length - 1])
        }

        function test_panelOutOfRangeAndUnloadedViewer() {
            harness.resetViewer(true, 500)
            let panel = createTemporaryObject(panelComponent, testWindow)
            compare(findChild(panel, "resolutionTitle").text, "Resolution (0.50)")
            compare(findChild(panel, "resolutionSlider").value, 0.3)
            panel.destroy()
            harness.resetViewer(false, 250)
            panel = createTemporaryObject(panelComponent, testWindow)
            compare(findChild(panel, "pointSizeTitle").text, "Point size (3.00)")
            compare(findChild(panel, "resolutionTitle").text, "Resolution (0.30)")
            mouseClick(findChild(panel, "xrayButton"))
            compare(findChild(findChild(panel, "xrayButton"), "circleButtonFill").color,
                    Qt.rgba(0, 0, 0, 0.35))
        }

        function test_frameBackPopsItsNavigatorOrRunsItsAction() {
            const stack = createTemporaryObject(frameComponent, testWindow)
            const page = stack.push(framePage)
            tryCompare(stack, "busy", false, shortWait)
            compare(stack.depth, 2)
            compare(findChild(page, "frameDim").color, Qt.rgba(0, 0, 0, 0.7))
            mouseClick(findChild(page, "backArrow"))
            tryCompare(stack, "depth", 1, shortWait)
            let ran = 0
            const second = stack.push(framePage, { backAction: function() { ran += 1 } })
            tryCompare(stack, "busy", false, shortWait)
            mouseClick(findChild(second, "backArrow"))
            compare(ran, 1)
            compare(stack.depth, 2)
        }
    }
}
