import QtQuick
import QtTest
import "../../../widgets/qml"

Item {
    id: top
    width: 800
    height: 600

    Component { id: headerComponent; PageHeader { width: top.width } }
    Component { id: closeComponent; BackCloseBtn { } }
    Component { id: buttonComponent; SizedTextButton { text: "Go" } }
    Component { id: checkComponent; VYCheckBox { } }
    Component { id: selectorComponent; SelectorList { height: 300 } }
    Component { id: stepComponent; NumberStep { height: 30 } }
    Component { id: suffixComponent; ValidateCodeSuffix { } }

    SignalSpy { id: spy }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            harness.reset()
            spy.clear()
            spy.target = null
            spy.signalName = ""
        }

        function test_pageHeaderClosesOnePageForTwoQuickTaps() {
            const controller = harness.pageHeader()
            const first = createTemporaryObject(headerComponent, top, { controller: controller })
            const second = createTemporaryObject(headerComponent, top, { controller: harness.pageHeader() })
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
            const button = createTemporaryObject(closeComponent, top, { controller: harness.pageHeader() })
            mouseClick(button)
            compare(harness.routeCount, 2)
        }

        function test_sizedTextButtonWithoutActionIsDisabled() {
            const idle = createTemporaryObject(buttonComponent, top)
            verify(!idle.enabled)
            let pressed = 0
            const live = createTemporaryObject(buttonComponent, top,
                                               { pressAction: () => { pressed += 1 }, width: 120, phone: true })
            verify(live.enabled)
            compare(live.width, 120)
            mouseClick(live)
            compare(pressed, 1)
        }

        function test_checkBoxReportsTheNewValue() {
            const box = createTemporaryObject(checkComponent, top, { value: true })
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
            const list = createTemporaryObject(selectorComponent, top,
                                               { items: ["One", "Two", "Three"], value: "Two" })
            spy.target = list
            spy.signalName = "confirmed"
            list.value = "Three"
            mouseClick(findChild(list, "selectorConfirm"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "Two")
        }

        function test_numberStepShowsTheControllersNumber() {
            const step = createTemporaryObject(stepComponent, top, { controller: harness.numberStep("4.5", true) })
            mouseClick(findChild(step, "stepPlus"))
            compare(findChild(step, "stepText").text, "5.0")
            compare(harness.changes, [5])
            mouseClick(findChild(step, "stepPlus"))
            compare(harness.maxCount, 1)
            compare(findChild(step, "stepText").text, "5.0")
        }

        function test_disabledNumberStepOnlyTips() {
            const step = createTemporaryObject(stepComponent, top, { controller: harness.numberStep("2.0", false) })
            mouseClick(findChild(step, "stepMinus"))
            mouseClick(findChild(step, "stepPlus"))
            compare(findChild(step, "stepText").text, "2.0")
            compare(harness.tips, ["locked", "locked"])
            compare(harness.changes, [])
        }

        function test_codeSuffixCountsDownAfterASend() {
            const suffix = createTemporaryObject(suffixComponent, top, { controller: harness.codeSuffix(false, true) })
            compare(suffix.text, "Send")
            mouseClick(suffix)
            tryCompare(suffix, "text", "60 s")
            harness.advance(1000)
            compare(suffix.text, "59 s")
        }

        function test_sentCodeSuffixIsDimmedAndNeverCounts() {
            const suffix = createTemporaryObject(suffixComponent, top, { controller: harness.codeSuffix(true, true) })
            compare(suffix.color.a, 153 / 255)
            mouseClick(suffix)
            harness.advance(2000)
            compare(suffix.text, "Send")
        }
    }
}
