import QtQuick
import QtQuick.Controls
import QtTest
import ui.login
import widgets

Item {
    id: testWindow
    width: 390
    height: 844

    Component { id: forgetComponent; ForgetPage { } }
    Component { id: validateComponent; ValidatePage { } }
    Component { id: passwordComponent; PasswordPage { } }

    TestCase {
        name: "ResetPassword"
        when: windowShown

        function typeInto(item, text) {
            mouseClick(item)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function open(component, argument) {
            const page = createTemporaryObject(component, testWindow,
                { width: testWindow.width, height: testWindow.height, routeArgument: argument })
            verify(page)
            return page
        }

        // A "+86" number through the three screens: no request carries a dial code, and the
        // sign-in screen is on top of the root afterwards.
        function test_mainlandResetThroughTheThreeScreens() {
            harness.reset(false)
            harness.useShared(true)
            UiDimens.setWindowSize(testWindow.width, testWindow.height)
            harness.pushLogin()
            harness.pushRoute("/forget")
            const forget = open(forgetComponent, undefined)
            compare(findChild(forget, "forgetTitle").text, "Forget password")
            compare(findChild(forget, "forgetPrompt").text, "Please enter your phone number")
            harness.selectCountry(forget, "CN")
            typeInto(findChild(forget, "intl_text_input_key"), "13800138000")
            tryVerify(() => harness.accountPages.layout.phoneText === "13800138000", shortWait)
            harness.saveScreenshot(testWindow, "account-reset-forget")
            mouseClick(findChild(forget, "forgetNext"))
            tryVerify(() => harness.topRoute() === "/validateCode", shortWait)
            forget.visible = false

            const validate = open(validateComponent, harness.topArgumentValue())
            compare(findChild(validate, "validateAddress").text, "+8613800138000")
            mouseClick(findChild(validate, "validateSend"))
            tryVerify(() => findChild(validate, "validateSend").text === "60 s", shortWait)
            typeInto(findChild(validate, "validateCodeField"), "2468")
            harness.saveScreenshot(testWindow, "account-reset-code")
            mouseClick(findChild(validate, "validateNext"))
            tryVerify(() => harness.topRoute() === "/resetPassword", shortWait)
            validate.visible = false

            const password = open(passwordComponent, harness.topArgumentValue())
            compare(findChild(password, "passwordTitle").text, "Reset Password")
            typeInto(findChild(password, "passwordNewField"), "new-pass-1")
            typeInto(findChild(password, "passwordConfirmField"), "new-pass-1")
            harness.saveScreenshot(testWindow, "account-reset-password")
            mouseClick(findChild(password, "passwordConfirmButton"))
            tryVerify(() => harness.routeNames().length === 2, shortWait)
            compare(harness.routeNames(), ["/", "/login"])
            compare(harness.requestPaths(), ["/v2/common/smsValid", "/v2/common/checkValid", "/v2/user/resetPwd"])
            for (let i = 0; i < 3; ++i) compare(harness.form(i).dial_code, undefined)
            compare(harness.form(2).password, "new-pass-1")
            compare(harness.form(2).validate, "2468")
        }
    }
}
