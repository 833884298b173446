import QtQuick
import QtTest
import "../../../app/qml"
import widgets

Item {
    id: testWindow
    width: 1194
    height: 834

    Component {
        id: rootComponent
        AppRoot {
            width: testWindow.width
            height: testWindow.height
        }
    }

    TestCase {
        name: "Shell"
        when: windowShown

        function makeRoot(agreed, languageTag) {
            harness.reset(agreed, languageTag === undefined ? "" : languageTag)
            const root = createTemporaryObject(rootComponent, testWindow)
            verify(root)
            tryVerify(() => findChild(root, "sidebar") !== null, shortWait)
            // The shell's first build runs on the next turn of the loop.
            tryVerify(() => Shell.inputEnabled === agreed && Shell.consentVisible === !agreed, shortWait)
            return root
        }

        function test_windowSizeSetsTheDesignSize() {
            const root = makeRoot(true)
            compare(UiDimens.designSize, Qt.size(1194, 834))
            verify(!UiDimens.isPhone)
            root.width = 400
            root.height = 700
            compare(UiDimens.designSize, Qt.size(375, 667))
            verify(UiDimens.isPhone)
            root.height = 300
            compare(UiDimens.designSize, Qt.size(667, 375))
            // The narrow window still shows the desktop shell.
            verify(findChild(root, "sidebar").visible)
            // A phone-size dialog keeps 40 px free at each side.
            const body = findChild(root, "dialogBody")
            harness.queueDialog("Format the SSD?", false)
            tryVerify(() => body.visible, shortWait)
            compare(body.width, 400 - 80)
            root.width = 1194
            compare(body.width, 1194 * 0.4)
        }

        function test_chineseConsentSummaryHasNoBlankAfterTheWelcome() {
            const root = makeRoot(false, "zh-CN")
            const summary = findChild(root, "consentSummary")
            let text = ""
            for (let i = 0; i < summary.children.length; ++i) {
                const cell = summary.children[i]
                if (cell.piece !== undefined && !cell.isBreak) text += cell.piece
            }
            verify(text.startsWith("欢迎使用VEYRUN！"), text.substring(0, 20))
            waitForRendering(root)
            harness.saveScreenshot(root)
        }

        function test_consentBlocksClicksOnTheShell() {
            const root = makeRoot(false)
            const consent = findChild(root, "consentWindow")
            verify(consent.visible)
            compare(findChild(root, "consentTitle").text, "Summary of User and Privacy Agreement")
            mouseClick(findChild(root, "menuSettings"))
            mouseClick(findChild(root, "menuHelp"))
            compare(Shell.currentPage, 0)
            compare(findChild(root, "desktopPages").currentIndex, 0)
            keyClick(Qt.Key_Escape)
            verify(consent.visible)
            compare(harness.storedConsent, "")
        }

        function test_agreeOpensTheShell() {
            const root = makeRoot(false)
            mouseClick(findChild(root, "agreeButton"))
            compare(harness.storedConsent, "1")
            verify(!findChild(root, "consentWindow").visible)
            verify(!findChild(root, "inputBlocker").visible)
            mouseClick(findChild(root, "menuSettings"))
            compare(Shell.currentPage, 1)
            compare(findChild(root, "desktopPages").currentIndex, 1)
        }

        function test_disagreeEndsTheApp() {
            const root = makeRoot(false)
            mouseClick(findChild(root, "disagreeButton"))
            compare(harness.storedConsent, "0")
            compare(harness.exitCode, 0)
        }

        function test_menuSwitchesPages() {
            const root = makeRoot(true)
            const pages = findChild(root, "desktopPages")
            const rows = [["menuHelp", 2], ["menuHelp", 2], ["menuSettings", 1], ["menuHome", 0]]
            for (const row of rows) {
                mouseClick(findChild(root, row[0]))
                compare(Shell.currentPage, row[1], row[0])
                compare(pages.currentIndex, row[1], row[0])
            }
            verify(findChild(findChild(root, "menuHome"), "selectionMark").visible)
            verify(!findChild(findChild(root, "menuSettings"), "selectionMark").visible)
        }

        function test_queuedDialogIsShownAndClosed() {
            const root = makeRoot(true)
            const body = findChild(root, "dialogBody")
            verify(!body.visible)
            harness.queueDialog("Format the SSD?", false)
            tryVerify(() => body.visible, shortWait)
            compare(findChild(root, "dialogContent").text, "Format the SSD?")
            // A tap beside the dialog does nothing.
            mouseClick(root, 5, 5)
            verify(body.visible)
            mouseClick(findChild(root, "dialogConfirm"))
            tryVerify(() => !body.visible, shortWait)
        }

        function test_offlineTipAfterOneSecond() {
            const root = makeRoot(true)
            const body = findChild(root, "dialogBody")
            harness.advance(999)
            verify(!body.visible)
            harness.advance(1)
            tryVerify(() => body.visible, shortWait)
            compare(findChild(root, "dialogTitle").text, "Tip")
            verify(!findChild(root, "dialogCancel").parent.visible)
            mouseClick(findChild(root, "dialogConfirm"))
            tryVerify(() => !body.visible, shortWait)
            harness.advance(5000)
            verify(!body.visible)
        }

        function test_escapeClosesADismissableDialogThenPopsTheTopRoute() {
            const root = makeRoot(true)
            const stack = findChild(root, "pageStack")
            const body = findChild(root, "dialogBody")
            verify(harness.pushNamed("/login"))
            compare(stack.depth, 2)

            harness.queueDialog("locked", false)
            tryVerify(() => body.visible, shortWait)
            keyClick(Qt.Key_Escape)
            verify(body.visible)
            compare(stack.depth, 2)
            mouseClick(findChild(root, "dialogCancel"))
            tryVerify(() => !body.visible, shortWait)
            harness.advance(100)

            harness.queueDialog("dismissable", true)
            tryVerify(() => body.visible, shortWait)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !body.visible, shortWait)
            compare(stack.depth, 2)

            keyClick(Qt.Key_Escape)
            compare(stack.depth, 1)
            compare(harness.routeCount, 1)
            keyClick(Qt.Key_Escape)
            compare(stack.depth, 1)
        }

        function test_aReplacingPushSwapsTheTopPage() {
            const root = makeRoot(true)
            const stack = findChild(root, "pageStack")
            verify(harness.pushNamed("/login"))
            const replaced = stack.currentItem
            verify(!harness.pushReplacementNamed("/nowhere"))
            compare(stack.currentItem, replaced)
            verify(harness.pushReplacementNamed("/"))
            compare(stack.depth, 2)
            compare(harness.routeCount, 2)
            verify(stack.currentItem !== replaced)
        }

        function test_aToastWithItsOwnBackgroundDrawsWhiteSixteenOnIt() {
            const root = makeRoot(true)
            const toast = findChild(root, "toast")
            harness.showToast("measurement termination", "#F2FF6134")
            tryVerify(() => toast.visible, shortWait)
            compare(Qt.colorEqual(toast.color, "#F2FF6134"), true)
            compare(toast.children[0].font.pixelSize, 16)
            compare(toast.children[0].color, Qt.color("white"))
            harness.showToast("plain", "")
            compare(Qt.colorEqual(toast.color, "#CC000000"), true)
            compare(toast.children[0].font.pixelSize, 14)
        }

        function test_theModulesMessageDialogIsModalOverABlurredPage() {
            const root = makeRoot(true)
            const stack = findChild(root, "pageStack")
            verify(harness.pushNamed("/login"))
            harness.showMessageDialog("Delete <b>P09</b>?", false, false)
            let title = null
            tryVerify(() => (title = findChild(root, "kavoDialogTitle")) !== null, shortWait)
            compare(title.text, "Delete <b>P09</b>?")
            compare(title.textFormat, Text.PlainText)
            verify(title.font.bold)
            const blur = findChild(root, "kavoModalBlur")
            tryVerify(() => blur.deviation === 4, shortWait)
            const confirm = findChild(root, "kavoDialogConfirm")
            const cancel = findChild(root, "kavoDialogCancel")
            verify(cancel.mapToItem(root, 0, 0).x < confirm.mapToItem(root, 0, 0).x)
            harness.saveArtifact(root, "kavo-message-dialog.png")

            // Not dismissible: the barrier and Escape do nothing, and no route is popped.
            mouseClick(root, 5, 5)
            keyClick(Qt.Key_Escape)
            verify(harness.modalActive())
            compare(stack.depth, 2)
            // Confirm only calls its handler.
            mouseClick(confirm)
            mouseClick(confirm)
            compare(harness.confirmCount(), 2)
            verify(harness.modalActive())
            // Cancel without a handler closes the dialog.
            mouseClick(cancel)
            tryVerify(() => !harness.modalActive(), shortWait)
            tryVerify(() => findChild(root, "kavoDialogTitle") === null, shortWait)
            compare(stack.depth, 2)
        }

        function test_aDismissibleMessageDialogClosesOnTheBarrierOrEscape() {
            const root = makeRoot(true)
            const stack = findChild(root, "pageStack")
            verify(harness.pushNamed("/login"))
            harness.showMessageDialog("first", true, true)
            tryVerify(() => findChild(root, "kavoDialogCancel") !== null, shortWait)
            // A cancel handler keeps the dialog open unless it closes it.
            mouseClick(findChild(root, "kavoDialogCancel"))
            compare(harness.cancelCount(), 1)
            verify(harness.modalActive())
            keyClick(Qt.Key_Escape)
            verify(!harness.modalActive())
            compare(stack.depth, 2)
            harness.showMessageDialog("second", true, false)
            tryVerify(() => findChild(root, "kavoDialogTitle") !== null, shortWait)
            mouseClick(root, 5, 5)
            verify(!harness.modalActive())
        }
    }
}
