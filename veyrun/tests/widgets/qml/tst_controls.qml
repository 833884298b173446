import QtQuick
import QtTest
import widgets
import "../../support/qml/ReadingDirection.js" as Reading

Item {
    id: testWindow
    width: 1194
    height: 834

    Component { id: headerComponent; PageHeader { width: testWindow.width } }
    Component { id: closeComponent; BackCloseBtn { } }
    Component { id: buttonComponent; SizedTextButton { text: "Go" } }
    Component { id: checkComponent; VYCheckBox { } }
    Component { id: selectorComponent; SelectorList { height: 300 } }
    Component { id: stepComponent; NumberStep { height: 30 } }
    Component { id: suffixComponent; ValidateCodeSuffix { } }
    Component { id: slamHeaderComponent; PageHeaderSlamSetting { width: testWindow.width } }
    // The headers as wide as the probe's ground, which a width given at creation does not override.
    Component { id: narrowHeaderComponent; PageHeader { width: 160 } }
    Component { id: narrowSlamHeaderComponent; PageHeaderSlamSetting { width: 160 } }
    Component { id: layoutComponent; BaseLayout { width: testWindow.width; height: testWindow.height } }
    Component { id: textButtonComponent; VYTextButton { width: 300 } }
    Component { id: inkRowComponent; InkInputRow { width: testWindow.width } }
    Component { id: loadingComponent; LoadingIndicator { } }
    Component { id: rotationComponent; InfiniteRotationAnimation { Rectangle { width: 10; height: 10 } } }
    Component { id: roundedComponent; CenterRoundedDialog { Text { text: "Delete the project?" } } }
    Component { id: browserComponent; Browser { width: testWindow.width; height: testWindow.height } }
    Component { id: labelValueComponent; LabelValueText { } }
    Component { id: inputComponent; InputField { width: 300 } }
    Component { id: errorStateComponent; Rectangle { objectName: "errorMark"; width: 12; height: 12; color: "red" } }
    Component { id: centerComponent; Text { objectName: "centerText"; text: "00:12" } }
    Component { id: imageComponent; Image { } }
    Component { id: controlsPageComponent; ControlsPage { } }
    Component { id: flavorTextComponent; FlavorText { } }
    Component { id: richTextComponent; Text { textFormat: Text.RichText } }
    // A stretch of page in one reading direction, on a plain dark ground.
    Component {
        id: groundComponent
        Rectangle {
            property bool rightToLeft: false
            LayoutMirroring.enabled: rightToLeft
            LayoutMirroring.childrenInherit: true
            width: 160
            height: 80
            color: "#202830"
        }
    }
    Component { id: arrowComponent; ReadingArrow { anchors.centerIn: parent; width: 40; height: 40 } }
    // A picker whose list hides it on closeRoute, as the settings pickers do: the list's own
    // confirm, which follows closeRoute, must still get out before the list goes.
    Component {
        id: hidingPickerComponent
        Item {
            id: pickerHost
            property var confirmedTexts: []
            width: 400
            height: 300
            Loader {
                anchors.fill: parent
                active: pickerHost.visible
                sourceComponent: SelectorList {
                    items: ["One", "Two"]
                    value: "Two"
                    onCloseRoute: Later.call(() => pickerHost.visible = false)
                    onConfirmed: (text) => pickerHost.confirmedTexts.push(text)
                }
            }
        }
    }

    SignalSpy { id: spy }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            harness.reset()
            UiDimens.setWindowSize(1194, 834)
            spy.clear()
            spy.target = null
            spy.signalName = ""
        }

        function test_flavorTextShowsItsTextUnchanged() {
            const text = createTemporaryObject(flavorTextComponent, testWindow,
                                               { text: "VEYRUN <b>Pro</b>", color: "white" })
            verify(text)
            compare(text.text, "VEYRUN <b>Pro</b>")
            // Shown as given, the tags take room of their own that markup would not.
            const rich = createTemporaryObject(richTextComponent, testWindow, { text: text.text })
            verify(text.implicitWidth > rich.implicitWidth + 10)
        }

        function test_pageHeaderClosesOnePageForTwoQuickTaps() {
            const controller = harness.pageHeader()
            const first = createTemporaryObject(headerComponent, testWindow, { controller: controller })
            const second = createTemporaryObject(headerComponent, testWindow, { controller: harness.pageHeader() })
            compare(first.height, 50)
            compare(first.controller.backTip, "Back")
            mouseClick(findChild(first, "pageHeaderBack"))
            mouseClick(findChild(second, "pageHeaderBack"))
            compare(harness.routeCount, 2)
            harness.advance(1000)
            mouseClick(findChild(first, "pageHeaderBack"))
            compare(harness.routeCount, 1)
        }

        function test_backCloseBtnClosesTheRoute() {
            const header = harness.pageHeader()
            const button = createTemporaryObject(closeComponent, testWindow, { tip: header.backTip })
            button.clicked.connect(header.close)
            mouseClick(button)
            compare(harness.routeCount, 2)
        }

        // The side of a chevron's tip: at the tip the ink stands in one short run, at the open
        // end in two far apart.
        function tipSide(shown) {
            const ground = shown.frame.pixel(shown.left, shown.top)
            const ink = (x, y) => {
                const p = shown.frame.pixel(shown.left + x, shown.top + y)
                return (Math.abs(p.r - ground.r) + Math.abs(p.g - ground.g) + Math.abs(p.b - ground.b)) * 255 > 96
            }
            let first = -1
            let last = -1
            for (let x = 0; x < shown.width; ++x) {
                for (let y = 0; y < shown.height; ++y) {
                    if (!ink(x, y)) continue
                    if (first < 0) first = x
                    last = x
                }
            }
            if (first < 0) return "none"
            const reach = Math.max(2, Math.round((last - first) * 0.15))
            const span = (from, to) => {
                let top = shown.height
                let bottom = -1
                for (let x = from; x <= to; ++x) {
                    for (let y = 0; y < shown.height; ++y) {
                        if (ink(x, y)) { top = Math.min(top, y); bottom = Math.max(bottom, y) }
                    }
                }
                return bottom - top + 1
            }
            const left = span(first, first + reach)
            const right = span(last - reach, last)
            return left * 2 < right ? "left" : right * 2 < left ? "right" : "unclear"
        }

        // Every back control and every row that leads on shows the shared arrow: a back arrow
        // points to where reading starts, left, and right where the layout runs right to left;
        // a forward one the other way; each the same picture in a mirror.
        function test_arrowsPointAlongTheReadingDirection_data() {
            const arrow = (properties) => (ground) => createTemporaryObject(arrowComponent, ground, properties)
            return [
                { tag: "drawn back chevron", back: true, make: arrow({}) },
                { tag: "back picture", back: true,
                  make: arrow({ source: Qt.resolvedUrl("../../../widgets/qml/images/headback.png") }) },
                { tag: "drawn forward chevron", back: false, make: arrow({ forward: true }) },
                { tag: "forward picture", back: false,
                  make: arrow({ forward: true, source: Qt.resolvedUrl("../../../ui/settings/images/icon_arrow.svg") }) },
                { tag: "page header", back: true, make: (ground) => findChild(createTemporaryObject(
                      narrowHeaderComponent, ground, { controller: harness.pageHeader() }), "pageHeaderBack") },
                { tag: "close button", back: true, make: (ground) => createTemporaryObject(
                      closeComponent, ground, { tip: harness.pageHeader().backTip }) },
                { tag: "work page header", back: true, make: (ground) => findChild(createTemporaryObject(
                      narrowSlamHeaderComponent, ground, { controller: harness.slamHeader() }), "slamHeaderBack") },
            ]
        }
        function test_arrowsPointAlongTheReadingDirection(row) {
            const leftToRight = createTemporaryObject(groundComponent, testWindow)
            const rightToLeft = createTemporaryObject(groundComponent, testWindow, { y: 100, rightToLeft: true })
            const english = row.make(leftToRight)
            const arabic = row.make(rightToLeft)
            waitForRendering(rightToLeft)
            const frame = grabImage(testWindow)
            const shownEnglish = Reading.shownOf(frame, english)
            const shownArabic = Reading.shownOf(frame, arabic)
            compare(tipSide(shownEnglish), row.back ? "left" : "right")
            compare(tipSide(shownArabic), row.back ? "right" : "left")
            verify(Reading.isMirrorImage(shownArabic, shownEnglish))
            // Turned back, it points as in English again at once.
            rightToLeft.rightToLeft = false
            waitForRendering(rightToLeft)
            compare(tipSide(Reading.shownOf(grabImage(testWindow), arabic)), row.back ? "left" : "right")
        }

        function test_sizedTextButtonWithoutActionIsDisabled() {
            const idle = createTemporaryObject(buttonComponent, testWindow)
            verify(!idle.enabled)
            let pressed = 0
            const live = createTemporaryObject(buttonComponent, testWindow,
                                               { pressAction: () => { pressed += 1 }, width: 120, phone: true })
            verify(live.enabled)
            compare(live.width, 120)
            mouseClick(live)
            compare(pressed, 1)
        }

        function test_checkBoxReportsTheNewValue() {
            const box = createTemporaryObject(checkComponent, testWindow, { value: true })
            spy.target = box
            spy.signalName = "changed"
            mouseClick(box)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], false)
            box.value = true
            mouseClick(box)
            compare(spy.signalArguments[1][0], true)
        }

        function test_selectorConfirmWithoutTapReturnsTheStartValue() {
            const list = createTemporaryObject(selectorComponent, testWindow,
                                               { items: ["One", "Two", "Three"], value: "Two" })
            spy.target = list
            spy.signalName = "confirmed"
            list.value = "Three"
            mouseClick(findChild(list, "selectorConfirm"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "Two")
        }

        function test_aPickerHiddenLaterStillHearsTheConfirm() {
            const picker = createTemporaryObject(hidingPickerComponent, testWindow)
            mouseClick(findChild(picker, "selectorConfirm"))
            compare(picker.confirmedTexts, ["Two"])
            verify(picker.visible)
            tryCompare(picker, "visible", false, shortWait)
            compare(picker.confirmedTexts, ["Two"])
        }

        function test_numberStepShowsTheControllersNumber() {
            const step = createTemporaryObject(stepComponent, testWindow, { controller: harness.numberStep("4.5", true) })
            mouseClick(findChild(step, "stepPlus"))
            compare(findChild(step, "stepText").text, "5.0")
            compare(harness.changes, [5])
            mouseClick(findChild(step, "stepPlus"))
            compare(harness.maxCount, 1)
            compare(findChild(step, "stepText").text, "5.0")
        }

        function test_disabledNumberStepOnlyTips() {
            const step = createTemporaryObject(stepComponent, testWindow, { controller: harness.numberStep("2.0", false) })
            mouseClick(findChild(step, "stepMinus"))
            mouseClick(findChild(step, "stepPlus"))
            compare(findChild(step, "stepText").text, "2.0")
            compare(harness.tips, ["locked", "locked"])
            compare(harness.changes, [])
        }

        function test_codeSuffixCountsDownAfterASend() {
            const suffix = createTemporaryObject(suffixComponent, testWindow, { controller: harness.codeSuffix(false, true) })
            compare(suffix.text, "Send")
            mouseClick(suffix)
            tryCompare(suffix, "text", "60 s", shortWait)
            harness.advance(1000)
            compare(suffix.text, "59 s")
        }

        function test_pagesGetTheirControllersFromTheFactory() {
            // The page that owns the controllers goes at the end of the test.
            const page = createTemporaryObject(imageComponent, testWindow)
            const header = createTemporaryObject(headerComponent, testWindow,
                                                 { controller: harness.controls.pageHeader(page) })
            mouseClick(findChild(header, "pageHeaderBack"))
            compare(harness.routeCount, 2)

            const step = createTemporaryObject(stepComponent, testWindow,
                                               { controller: harness.controls.numberStep("2.0", false, "Stop the scan first", page) })
            mouseClick(findChild(step, "stepPlus"))
            compare(harness.toastText, "Stop the scan first")
            compare(findChild(step, "stepText").text, "2.0")
        }

        function test_namedPicturesLoad() {
            const names = ["images/headback.png", "images/checkbox_hl.png", "images/checkbox_none.png",
                           "images/check_item.png", "images/settings.svg"]
            for (const name of names) {
                const image = createTemporaryObject(imageComponent, testWindow,
                                                    { source: Qt.resolvedUrl("../../../widgets/qml/" + name) })
                tryCompare(image, "status", Image.Ready, shortWait, name)
                verify(image.implicitWidth > 0, name)
            }
        }

        function test_workPageHeaderHasItsOwnGuard() {
            const header = createTemporaryObject(headerComponent, testWindow, { controller: harness.pageHeader() })
            const slam = createTemporaryObject(slamHeaderComponent, testWindow,
                                               { controller: harness.slamHeader(), title: "PELLAR-0042 scanning", y: 100,
                                                 center: centerComponent })
            compare(slam.height, 65)
            compare(findChild(slam, "slamHeaderTitle").text, "PELLAR-0042 scanning")
            verify(findChild(slam, "centerText") !== null)
            mouseClick(findChild(header, "pageHeaderBack"))
            mouseClick(findChild(slam, "slamHeaderBack"))
            compare(harness.routeCount, 1)
            // A second tap within the second is the slam guard's to ignore.
            mouseClick(findChild(slam, "slamHeaderBack"))
            compare(harness.routeCount, 1)

            spy.target = slam
            spy.signalName = "settingsClicked"
            mouseClick(findChild(slam, "slamHeaderSettings"))
            compare(spy.count, 1)
        }

        function test_workPageHeaderIsLowerOnAPhone() {
            UiDimens.setWindowSize(375, 667)
            const slam = createTemporaryObject(slamHeaderComponent, testWindow, { controller: harness.slamHeader() })
            compare(slam.height, 50)
        }

        function test_baseLayoutPlacesHeaderTitleAndContent_data() {
            return [
                { tag: "larger", width: 1194, height: 834, titleX: 51, headerX: 15, headerY: 20, fontSize: 36 },
                { tag: "phone", width: 375, height: 667, titleX: 15, headerX: 0, headerY: 0, fontSize: 26 }
            ]
        }

        function test_baseLayoutPlacesHeaderTitleAndContent(row) {
            UiDimens.setWindowSize(row.width, row.height)
            const layout = createTemporaryObject(layoutComponent, testWindow,
                                                 { headerController: harness.pageHeader(), title: "Camera",
                                                   errorState: errorStateComponent })
            compare(layout.color, "#0f153e")
            const titleRow = findChild(layout, "layoutTitleRow")
            compare(titleRow.x, row.titleX)
            compare(titleRow.y, 88)
            compare(findChild(layout, "layoutTitle").font.pixelSize, row.fontSize)
            verify(findChild(layout, "errorMark") !== null)
            const header = findChild(layout, "layoutHeader")
            compare(header.x, row.headerX)
            compare(header.y, row.headerY)
            const content = findChild(layout, "layoutContent")
            compare(content.y, 138)
            compare(content.height, row.height - 90)
            mouseClick(findChild(layout, "pageHeaderBack"))
            compare(harness.routeCount, 2)
        }

        function test_vyTextButtonRowOnTheDarkPanel() {
            const row = createTemporaryObject(textButtonComponent, testWindow, { label: "Firmware", fontSize: 15 })
            let pressed = 0
            row.clicked.connect(() => { pressed += 1 })
            compare(row.background.color, Qt.rgba(0x1C / 255, 0x21 / 255, 0x45 / 255, 0xCC / 255))
            const label = findChild(row, "vyTextButtonLabel")
            compare(label.color.a, 0.6)
            compare(label.font.pixelSize, 15)
            compare(row.leftPadding, 16)
            mouseClick(row)
            compare(pressed, 1)
        }

        function test_inkInputRowBoxWidth_data() {
            return [
                { tag: "larger", width: 1194, height: 834, labelWidth: -1, box: 1194 - 300 },
                { tag: "phone", width: 375, height: 667, labelWidth: -1, box: 260 },
                { tag: "givenLabelWidth", width: 1194, height: 834, labelWidth: 200, box: 1194 - 200 }
            ]
        }

        function test_inkInputRowBoxWidth(row) {
            UiDimens.setWindowSize(row.width, row.height)
            const inkRow = createTemporaryObject(inkRowComponent, testWindow, { label: "Wi-Fi", labelWidth: row.labelWidth })
            const box = findChild(inkRow, "inkInputBox")
            compare(box.width, row.box)
            compare(box.height, 45)
            compare(box.x + box.width, inkRow.width)
            spy.target = inkRow
            spy.signalName = "tap"
            mouseClick(box)
            compare(spy.count, 1)
        }

        function test_loadingIndicatorTurnsABlackRefreshIcon() {
            const indicator = createTemporaryObject(loadingComponent, testWindow)
            const icon = findChild(indicator, "refreshIcon")
            verify(icon.visible)
            compare(findChild(indicator, "loadingSpinner").color, Qt.color("black"))
            const turning = findChild(indicator, "rotationTurning")
            tryVerify(() => turning.rotation > 0, shortWait)
        }

        function test_rotationWithAChildTurnsTheChild() {
            const spinner = createTemporaryObject(rotationComponent, testWindow)
            verify(!findChild(spinner, "refreshIcon").visible)
            compare(spinner.implicitWidth, 10)
        }

        function test_roundedDialogConfirmNeedsAnAction() {
            const idle = createTemporaryObject(roundedComponent, testWindow, { title: "Delete" })
            idle.open()
            tryVerify(() => idle.opened, shortWait)
            compare(findChild(idle.contentItem, "roundedTitle").text, "Delete")
            compare(findChild(idle.contentItem, "roundedCancel").text, "Cancel")
            verify(!findChild(idle.contentItem, "roundedConfirm").enabled)
            mouseClick(findChild(idle.contentItem, "roundedCancel"))
            tryVerify(() => !idle.visible, shortWait)

            let confirmed = 0
            const live = createTemporaryObject(roundedComponent, testWindow,
                                               { title: "Delete", confirmAction: () => { confirmed += 1 } })
            live.open()
            tryVerify(() => live.opened, shortWait)
            compare(live.width, 400)
            mouseClick(findChild(live.contentItem, "roundedConfirm"))
            compare(confirmed, 1)
            // The action did not close it, so it stays.
            verify(live.visible)
        }

        function test_browserShowsTheTitleAndOpensTheAddressOnce() {
            const url = "https://agreements.veyrun.invalid/private/veyrun_user_en.html"
            const page = createTemporaryObject(browserComponent, testWindow,
                                               { controller: harness.browser(url, "User Agreement"),
                                                 headerController: harness.pageHeader() })
            compare(findChild(page, "layoutTitle").text, "User Agreement")
            compare(harness.openedUrls, [url])
            mouseClick(findChild(page, "browserAddress"))
            compare(harness.openedUrls, [url, url])
        }

        function test_browserNeverOpensALocalFile() {
            const page = createTemporaryObject(browserComponent, testWindow,
                                               { controller: harness.browser("file:///etc/passwd", "Agreement"),
                                                 headerController: harness.pageHeader() })
            mouseClick(findChild(page, "browserAddress"))
            compare(harness.openedUrls, [])
            verify(page.controller.failed)
        }

        function test_labelValueTextWithoutValueShowsDash() {
            const row = createTemporaryObject(labelValueComponent, testWindow, { label: "Serial" })
            compare(findChild(row, "labelValueValue").text, "-")
            row.value = "PL0042"
            compare(findChild(row, "labelValueValue").text, "PL0042")
            compare(row.height, 24)
            row.isFull = true
            compare(row.width, 1194 * 0.9)
        }

        function test_inputFieldFollowsTheScreenClassAndValidatesAfterTyping() {
            const field = createTemporaryObject(inputComponent, testWindow,
                                                { label: "Name", validator: (text) => text.length < 3 ? "Too short" : "" })
            const input = findChild(field, "inputFieldText")
            compare(input.background.radius, 35)
            verify(!findChild(field, "inputFieldUnderline").visible)
            verify(!findChild(field, "inputFieldError").visible)
            input.forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(findChild(field, "inputFieldError").text, "Too short")
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_C)
            verify(!findChild(field, "inputFieldError").visible)

            UiDimens.setWindowSize(375, 667)
            verify(findChild(field, "inputFieldUnderline").visible)
            compare(input.background.radius, 0)
        }

        function test_controlsPageLaysOut() {
            const page = createTemporaryObject(controlsPageComponent, testWindow, { width: testWindow.width, height: testWindow.height })
            waitForRendering(page)
            harness.saveScreenshot(page)
            verify(page.childrenRect.width > 0)
        }

        function test_sentCodeSuffixIsDimmedAndNeverCounts() {
            const suffix = createTemporaryObject(suffixComponent, testWindow, { controller: harness.codeSuffix(true, true) })
            compare(suffix.color.a, 153 / 255)
            mouseClick(suffix)
            harness.advance(2000)
            compare(suffix.text, "Send")
        }
    }
}
