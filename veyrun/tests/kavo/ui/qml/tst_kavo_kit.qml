import QtQuick
import QtQuick.Layouts
import QtTest
import kavo.ui
import "../../../../kavo/ui/ThemeColor.js" as ThemeColor
import widgets

Item {
    id: root
    width: 375
    height: 667

    Component {
        id: headerComponent
        KavoPageHeader { width: root.width; title: "Point measurement" }
    }
    Component {
        id: buttonComponent
        CommonButton { width: root.width; text: "start" }
    }
    Component {
        id: switchComponent
        SettingSwitchItem { width: root.width; title: "Announce"; value: true }
    }
    Component {
        id: textFieldComponent
        SettingTextFieldItem { width: root.width; label: "Name"; showClear: true }
    }
    Component {
        id: tabsComponent
        SettingTabSelectItem { width: root.width; label: "Number"; tabs: ["5", "10", "20"] }
    }
    Component {
        id: selectComponent
        SettingSelectItem { width: root.width; label: "Smooth Mode"; value: "Sample average" }
    }
    Component {
        id: slideComponent
        GestureUnlock { width: 300; text: "Slide Cancel" }
    }
    Component {
        id: dialogRowComponent
        DialogSelectItem { width: root.width; index: 3; text: "Project D" }
    }
    Component {
        id: buttonRowComponent
        SettingButtonItem { width: root.width; title: "Status details" }
    }
    Component {
        id: dropdownComponent
        SettingDropdownItem {
            width: root.width
            label: "Protocol"
            valueText: "NTRIP"
            items: [{"value": 7, "text": "NTRIP"}, {"value": 9, "text": "TCP"}]
        }
    }
    Component {
        id: galleryComponent
        Rectangle {
            width: root.width
            height: root.height
            color: "white"
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 0
                KavoPageHeader { Layout.fillWidth: true; title: "Settings rows" }
                SettingTextFieldItem { Layout.fillWidth: true; label: "Name"; errorText: "Cannot be empty"; hint: "P01" }
                SettingTabSelectItem { Layout.fillWidth: true; label: "Number of acquisitions"; tabs: ["5", "10", "20", "35", "50"]; selectedIndex: 1 }
                SettingSelectItem { Layout.fillWidth: true; label: "Smooth Mode"; value: "Sample average"; enabled: false }
                SettingTextItem { Layout.fillWidth: true; label: "Mount point"; value: "RTCM32" }
                SettingDropdownItem { Layout.fillWidth: true; label: "Protocol"; valueText: "NTRIP"; items: [{"value": 1, "text": "NTRIP"}] }
                SettingButtonItem { Layout.fillWidth: true; title: "Status details" }
                SettingSwitchItem { Layout.fillWidth: true; title: "Status window"; value: true }
                DialogSelectItem { Layout.fillWidth: true; index: 0; text: "Project A"; selected: true }
                DialogSelectItem { Layout.fillWidth: true; index: 1; text: "Project B" }
                GestureUnlock { Layout.fillWidth: true; text: "Slide Cancel" }
                CommonButton { Layout.fillWidth: true; text: "start"; enabled: false }
                Item { Layout.fillHeight: true }
            }
        }
    }

    SignalSpy { id: spy }

    TestCase {
        name: "KavoKit"
        when: windowShown

        function init() {
            harness.holdAnimations()
            spy.target = null
            spy.signalName = ""
            spy.clear()
        }

        function test_theHeaderIsADarkBandWhoseBackIconClosesTheTopRoute() {
            const header = createTemporaryObject(headerComponent, root)
            compare(header.height, 44 * UiDimens.w)
            verify(Qt.colorEqual(header.color, ThemeColor.dark))
            const title = findChild(header, "kavoHeaderTitle")
            verify(Qt.colorEqual(title.color, "white"))
            compare(title.font.pixelSize, Math.round(15 * UiDimens.sp))
            const back = findChild(header, "kavoHeaderBack")
            compare(back.width, 44 * UiDimens.w)
            compare(back.height, 44 * UiDimens.w)
            verify(harness.pushNamed("/"))
            const before = harness.routeCount
            mouseClick(back)
            compare(harness.routeCount, before - 1)
        }

        function test_aDisabledCommonButtonIsPaleAndIgnoresPresses() {
            const button = createTemporaryObject(buttonComponent, root)
            spy.target = button
            spy.signalName = "pressed"
            const box = findChild(button, "commonButtonBox")
            compare(button.height, 40 * UiDimens.w)
            compare(box.x, 10 * UiDimens.w)
            compare(box.width, root.width - 20 * UiDimens.w)
            verify(Qt.colorEqual(box.color, ThemeColor.primary))
            mouseClick(box)
            compare(spy.count, 1)
            button.enabled = false
            verify(Qt.colorEqual(box.color, ThemeColor.primaryDisabled))
            mouseClick(box)
            compare(spy.count, 1)
        }

        function test_aSwitchRowKeepsItsStateAcrossANewValue() {
            const row = createTemporaryObject(switchComponent, root)
            spy.target = row
            spy.signalName = "toggled"
            verify(row.isOn)
            verify(findChild(row, "settingSwitch").checked)
            row.value = false
            verify(row.isOn)
            verify(findChild(row, "settingSwitch").checked)
            mouseClick(row, 20, row.height / 2)
            verify(!row.isOn)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], false)
            row.enabled = false
            mouseClick(row, 20, row.height / 2)
            verify(!row.isOn)
            compare(spy.count, 1)
        }

        function test_theClearButtonEmptiesTheFieldWithoutReportingAnEdit() {
            const row = createTemporaryObject(textFieldComponent, root)
            spy.target = row
            spy.signalName = "edited"
            row.field.forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "a")
            row.text = "P09"
            compare(row.field.text, "P09")
            const clear = row.field.parent.children[1]
            mouseClick(clear)
            compare(row.field.text, "")
            compare(spy.count, 1)
        }

        function test_tappingTheSelectedTabCallsNothing() {
            const row = createTemporaryObject(tabsComponent, root)
            spy.target = row
            spy.signalName = "select"
            // Out of range: none is selected and every tab answers.
            mouseClick(findChild(row, "tab_5"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 0)
            row.selectedIndex = 1
            mouseClick(findChild(row, "tab_10"))
            compare(spy.count, 1)
            mouseClick(findChild(row, "tab_20"))
            compare(spy.count, 2)
            compare(spy.signalArguments[1][0], 2)
        }

        function test_aDisabledSelectRowIsGreyAndDoesNothing() {
            const row = createTemporaryObject(selectComponent, root)
            spy.target = row
            spy.signalName = "tapped"
            const value = findChild(row, "settingSelectValue")
            verify(Qt.colorEqual(value.color, ThemeColor.textPrimary))
            mouseClick(findChild(row, "settingSelectBox"))
            compare(spy.count, 1)
            row.enabled = false
            verify(Qt.colorEqual(value.color, ThemeColor.textHint))
            mouseClick(findChild(row, "settingSelectBox"))
            compare(spy.count, 1)
        }

        function test_aDialogRowReportsItsIndexAndChecksOnlyWhenSelected() {
            const row = createTemporaryObject(dialogRowComponent, root)
            spy.target = row
            spy.signalName = "chosen"
            verify(!findChild(row, "dialogSelectCheck").visible)
            mouseClick(row)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 3)
            row.selected = true
            verify(findChild(row, "dialogSelectCheck").visible)
        }

        function test_aButtonRowReportsATap() {
            const row = createTemporaryObject(buttonRowComponent, root)
            spy.target = row
            spy.signalName = "tapped"
            compare(row.height, 50 * UiDimens.w)
            mouseClick(row)
            compare(spy.count, 1)
        }

        function test_aDropdownChoiceReportsItsValue() {
            const row = createTemporaryObject(dropdownComponent, root)
            spy.target = row
            spy.signalName = "chosen"
            const box = findChild(row, "settingDropdown")
            compare(box.displayText, "NTRIP")
            box.activated(1)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 9)
        }

        function slide(control, fromX, toX) {
            const y = control.height / 2
            mousePress(control, fromX, y)
            const steps = 10
            for (let i = 1; i <= steps; ++i)
                mouseMove(control, fromX + (toX - fromX) * i / steps, y)
            mouseRelease(control, toX, y)
        }

        function test_aSlideOneUnitShortSpringsBackLinearlyOver250ms() {
            const control = createTemporaryObject(slideComponent, root)
            spy.target = control
            spy.signalName = "unlock"
            const block = 50 * UiDimens.w
            compare(control.height, block)
            const knob = findChild(control, "gestureKnob")
            compare(knob.width, block)
            // The knob's end is reached at a drag of width - block / 2.
            const offset = control.width - block / 2 - 1
            slide(control, 10, 10 + offset)
            fuzzyCompare(knob.x, control.width - block - 1, 0.01)
            compare(spy.count, 0)
            verify(control.springBack.running)
            harness.step(128)
            fuzzyCompare(control.state.dragOffset, offset * (1 - 128 / 250), 0.5)
            harness.step(128)
            compare(control.state.dragOffset, 0)
            compare(knob.x, 0)
            compare(spy.count, 0)
        }

        function test_aDragFromBeyondTheKnobMovesNothing() {
            const control = createTemporaryObject(slideComponent, root)
            spy.target = control
            spy.signalName = "unlock"
            const knob = findChild(control, "gestureKnob")
            const block = 50 * UiDimens.w
            slide(control, block + 1, control.width - 1)
            compare(knob.x, 0)
            compare(control.state.dragOffset, 0)
            compare(spy.count, 0)
        }

        function test_aSlideToTheEndUnlocksOnceOnReleaseAndStaysThere() {
            const control = createTemporaryObject(slideComponent, root)
            spy.target = control
            spy.signalName = "unlock"
            const knob = findChild(control, "gestureKnob")
            const block = 50 * UiDimens.w
            const y = control.height / 2
            mousePress(control, 10, y)
            for (let i = 1; i <= 10; ++i)
                mouseMove(control, 10 + (control.width + 20) * i / 10, y)
            compare(knob.x, control.width - block)
            compare(spy.count, 0)
            mouseRelease(control, 10 + control.width + 20, y)
            compare(spy.count, 1)
            verify(!control.springBack.running)
            harness.step(300)
            compare(knob.x, control.width - block)
            compare(spy.count, 1)
        }

        function test_zGalleryOfTheSettingsRows() {
            const gallery = createTemporaryObject(galleryComponent, root)
            waitForRendering(gallery)
            verify(harness.saveArtifact(gallery, "kavo-settings-rows.png"))
        }
    }
}
