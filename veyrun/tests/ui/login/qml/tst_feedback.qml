import QtQuick
import QtQuick.Controls
import QtTest
import ui.my
import widgets
import "../../../../widgets/qml"

Item {
    id: testWindow
    width: 390
    height: 844

    Component { id: feedbackComponent; FeedbackPage { } }
    Component {
        id: toastComponent
        ToastLayer { service: harness.toasts }
    }

    TestCase {
        name: "Feedback"
        when: windowShown

        // Typed text enables "Confirm" from 10 characters; status 3 toasts and keeps the text.
        function test_typeAndSendARefusedReport() {
            harness.reset(false)
            UiDimens.setWindowSize(testWindow.width, testWindow.height)
            harness.script('[{"path": "/bug/submitSuggestion", "json": {"status": 3}}]')
            const page = createTemporaryObject(feedbackComponent, testWindow,
                                               { width: testWindow.width, height: testWindow.height })
            createTemporaryObject(toastComponent, testWindow,
                                  { width: testWindow.width, height: testWindow.height })
            compare(findChild(page, "feedbackTitle").text, "Feedback")
            const box = findChild(page, "feedbackText")
            mouseClick(box)
            for (const c of "123456789") keyClick(c)
            verify(!findChild(page, "feedbackConfirm").enabled)
            keyClick("0")
            tryVerify(() => findChild(page, "feedbackConfirm").enabled, shortWait)
            compare(findChild(page, "feedbackCounter").text, "10/500")
            harness.saveScreenshot(testWindow, "account-feedback")
            mouseClick(findChild(page, "feedbackConfirm"))
            tryVerify(() => harness.toasts.toastText === "❌Exception: 3", shortWait)
            compare(page.view.text, "1234567890")
            verify(findChild(page, "feedbackConfirm").enabled)
        }
    }
}
