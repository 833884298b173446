import QtQuick
import QtQuick.Controls
import QtTest
import ui.login
import widgets
import "../../../../widgets/qml"

Item {
    id: testWindow
    width: 390
    height: 844

    Component { id: modifyComponent; ModifyPwdPage { } }
    Component {
        id: toastComponent
        ToastLayer { service: harness.toasts }
    }

    TestCase {
        name: "ChangePassword"
        when: windowShown

        function typeInto(item, text) {
            mouseClick(item)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        // The signed-in user's number, the three fields, one request with the dial code, the
        // toast, and 500 ms later the sign-in screen in this one's place.
        function test_changeThenSignInAgain() {
            harness.reset(false)
            harness.useShared(true)
            harness.signInUser("13800138000", "+86", "li@example.cn")
            UiDimens.setWindowSize(testWindow.width, testWindow.height)
            harness.pushRoute("/modifyPassword")
            const page = createTemporaryObject(modifyComponent, testWindow,
                                               { width: testWindow.width, height: testWindow.height })
            createTemporaryObject(toastComponent, testWindow,
                                  { width: testWindow.width, height: testWindow.height })
            compare(findChild(page, "modifyTitle").text, "Change Password")
            compare(findChild(page, "modifyAccount").text, "13800138000")
            verify(findChild(page, "modifyModeSwitch").visible)
            typeInto(findChild(page, "modifyOldField"), "old-pass-1")
            typeInto(findChild(page, "passwordNewField"), "new-pass-1")
            typeInto(findChild(page, "passwordConfirmField"), "new-pass-1")
            harness.saveScreenshot(testWindow, "account-change-password")
            mouseClick(findChild(page, "modifyConfirmButton"))
            tryVerify(() => harness.toasts.toastText === "Succeed!", shortWait)
            compare(harness.requestPaths(), ["/v2/user/editPwd"])
            compare(harness.form(0).dial_code, "+86")
            harness.advanceClock(500)
            tryVerify(() => !harness.userHeld(), shortWait)
            compare(harness.routeNames(), ["/", "/login"])
        }
    }
}
