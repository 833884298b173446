import QtQuick
import QtQuick.Controls
import QtTest
import ui.my
import widgets
import "../../../../widgets/qml"
import "../../../support/qml/ReadingDirection.js" as Reading

Item {
    id: testWindow
    width: 1194
    height: 834

    Component { id: safeComponent; SafeCenterPage { } }
    Component {
        id: dialogComponent
        Rectangle {
            color: "#99000000"
            BaseDialogBody {
                anchors.centerIn: parent
                width: 420
                dialog: harness.dialogLayer.dialog
            }
        }
    }
    Component {
        id: toastComponent
        ToastLayer { service: harness.toasts }
    }

    TestCase {
        name: "SafeCenter"
        when: windowShown

        function openSafeCenter() {
            UiDimens.setWindowSize(testWindow.width, testWindow.height)
            harness.pushRoute("/my")
            harness.pushRoute("/safeCenter")
            const page = createTemporaryObject(safeComponent, testWindow,
                                               { width: testWindow.width, height: testWindow.height })
            verify(page)
            waitForRendering(page)
            createTemporaryObject(toastComponent, testWindow,
                                  { width: testWindow.width, height: testWindow.height })
            return page
        }

        // Without a deletion endpoint three rows show; "Upload Log" asks, then packs and sends
        // the log with its progress in the overlay, and "Succeed!" follows the data status 0.
        function test_uploadTheLog() {
            harness.reset(false)
            harness.signInUser("13800138000", "+86", "")
            harness.script('[{"path": "/aiot/api/device/logfile/save", "delay_ms": 1500,'
                           + ' "json": {"status": 0, "message": "ok", "data": {"status": 0}}}]')
            const page = openSafeCenter()
            compare(findChild(page, "safeCenterTitle").text, "Safe center")
            verify(!findChild(page, "safeCenterDeleteRow").visible)
            mouseClick(findChild(page, "safeCenterUploadRow"))
            tryVerify(() => harness.dialogLayer.dialog !== null, shortWait)
            const shown = createTemporaryObject(dialogComponent, testWindow,
                                                { width: testWindow.width, height: testWindow.height })
            compare(findChild(shown, "dialogTitle").text, "Upload Log")
            mouseClick(findChild(shown, "dialogConfirm"))
            tryVerify(() => harness.dialogLayer.dialog === null, shortWait)
            shown.destroy()
            verify(!harness.toasts.busy)
            harness.advanceClock(50)
            verify(harness.toasts.busy)
            tryVerify(() => harness.toasts.hasProgress, longWait)
            verify(/^\d+\.\d\d%$/.test(harness.toasts.busyText))
            harness.saveScreenshot(testWindow, "account-safecenter-upload")
            tryVerify(() => harness.toasts.busyText === "100%", longWait)
            harness.advanceClock(1000)
            compare(harness.toasts.toastText, "Succeed!")
            verify(!harness.toasts.busy)
            const parts = harness.uploadedParts()
            compare(parts.length, 1)
            compare(parts[0].name, "file")
            verify(/^appLog_\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?\.zip$/.test(parts[0].filename))
            compare(harness.topRoute(), "/safeCenter")
        }

        // The safety centre turns with the language, at once: in Arabic the back at the right
        // and pointing right, the title at the right; in English again as it was.
        function test_rightToLeftLanguagesMirrorTheSafeCenter() {
            harness.reset(false)
            harness.signInUser("13800138000", "+86", "")
            const page = openSafeCenter()
            const back = findChild(page, "pageHeaderBack")
            const title = findChild(page, "safeCenterTitle")
            verify(Reading.across(back, testWindow) < 0.5)
            verify(Reading.across(title, testWindow) < 0.5)
            const english = Reading.shownOf(grabImage(testWindow), back)
            try {
                harness.chooseLanguage("ar")
                tryVerify(() => Reading.across(back, testWindow) > 0.5, shortWait)
                verify(Reading.across(title, testWindow) > 0.5)
                tryVerify(() => title.text !== "Safe center", shortWait)
                waitForRendering(page)
                verify(Reading.isMirrorImage(Reading.shownOf(grabImage(testWindow), back), english))
                harness.saveScreenshot(testWindow, "account-safecenter-ar")
            } finally {
                harness.chooseLanguage("en")
            }
            tryVerify(() => Reading.across(back, testWindow) < 0.5, shortWait)
            verify(Reading.across(title, testWindow) < 0.5)
            tryCompare(title, "text", "Safe center", shortWait)
        }

        // "Change password" opens its screen; a configured endpoint shows the deletion row.
        function test_passwordAndDeletionRows() {
            harness.reset(false)
            harness.signInUser("13800138000", "+86", "")
            harness.setDeletePath("/user/deleteAccount")
            const page = openSafeCenter()
            verify(findChild(page, "safeCenterDeleteRow").visible)
            harness.saveScreenshot(testWindow, "account-safecenter")
            mouseClick(findChild(page, "safeCenterModifyRow"))
            compare(harness.topRoute(), "/modifyPassword")
        }
    }
}
