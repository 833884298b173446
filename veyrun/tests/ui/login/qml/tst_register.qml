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

    Component { id: registerComponent; RegisterPage { } }
    Component {
        id: toastComponent
        ToastLayer { service: harness.toasts }
    }

    TestCase {
        name: "Register"
        when: windowShown

        function typeInto(item, text) {
            mouseClick(item)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function openRegister() {
            UiDimens.setWindowSize(testWindow.width, testWindow.height)
            harness.pushLogin()
            harness.pushRoute("/register")
            const page = createTemporaryObject(registerComponent, testWindow,
                                               { width: testWindow.width, height: testWindow.height })
            verify(page)
            createTemporaryObject(toastComponent, testWindow,
                                  { width: testWindow.width, height: testWindow.height })
            return page
        }

        // A "+44" number asks for its code with the dial code, "Send" counts down, and a valid
        // sign-up ends on the sign-in screen with its toast.
        function test_phoneSignUpWithTheCountDown() {
            harness.reset(false)
            harness.useShared(true)
            const page = openRegister()
            compare(findChild(page, "registerTitle").text, "Sign up OrvelRobotics")
            mouseClick(findChild(page, "registerSend"))
            tryVerify(() => harness.toasts.toastVisible, shortWait)
            compare(harness.toasts.toastText, "Wrong phone number")
            verify(harness.toasts.toastOnTop)
            compare(harness.requestPaths(), [])

            harness.selectCountry(page, "GB")
            typeInto(findChild(page, "intl_text_input_key"), "7400123456")
            tryVerify(() => page.view.phoneInput.errorText === "" && harness.accountPages.layout.phoneText === "7400123456", shortWait)
            typeInto(findChild(page, "registerPasswordField"), "secret-pw")
            typeInto(findChild(page, "registerConfirmField"), "secret-pw")
            mouseClick(findChild(page, "registerSend"))
            tryVerify(() => findChild(page, "registerSend").text === "60 s", shortWait)
            const code = harness.form(0)
            compare(code.phone, "7400123456")
            compare(code.action, "register")
            compare(code.dial_code, "+44")
            harness.advanceClock(3000)
            compare(findChild(page, "registerSend").text, "57 s")
            // The count-down keeps off the field's edge.
            const send = findChild(page, "registerSend")
            const codeField = findChild(page, "registerCodeField")
            verify(codeField.width - (send.x + send.width) >= 8, "\"57 s\" at the field's edge")
            // A wrapped agreement line starts its lines under the lead text, beside the box,
            // and parts the lead text from the first link with a blank.
            const line = findChild(page, "registerAgreementPhone")
            const box = findChild(line, "agreementCheckBox")
            const lead = findChild(line, "agreementLead")
            const userLink = findChild(line, "agreementUserLink")
            const privacy = findChild(line, "agreementPrivacyLink")
            const boxRight = box.mapToItem(line, box.width, 0).x
            verify(privacy.mapToItem(line, 0, 0).x >= boxRight, "a link under the box")
            verify(lead.rightPadding > 0)
            verify(userLink.mapToItem(line, 0, 0).x >= boxRight)
            harness.saveScreenshot(testWindow, "account-register-countdown")

            typeInto(findChild(page, "registerCodeField"), "4321")
            page.view.clickPrivacy(true)
            mouseClick(findChild(page, "registerButton"))
            tryVerify(() => harness.topRoute() === "/login", shortWait)
            compare(harness.routeNames(), ["/", "/login", "/register", "/login"])
            compare(harness.toasts.toastText, "Signed up successfully")
            const signUp = harness.form(1)
            compare(signUp.password, "secret-pw")
            compare(signUp.validate, "4321")
            compare(signUp.dial_code, "+44")
        }

        // Arabic lays the page out from the right: the agreement's box at the right end; the
        // e-mail and code fields keep their Latin text left to right. English does not mirror.
        function test_arabicMirrorsTheSignUpPageAndEnglishDoesNot_data() {
            return [{ tag: "arabic", language: "ar", mirrored: true },
                    { tag: "english", language: "en", mirrored: false }]
        }
        function test_arabicMirrorsTheSignUpPageAndEnglishDoesNot(row) {
            harness.reset(false)
            harness.chooseLanguage(row.language)
            const page = openRegister()
            const box = findChild(findChild(page, "registerAgreementPhone"), "agreementCheckBox")
            waitForRendering(page)
            compare(box.mapToItem(null, box.width / 2, 0).x > testWindow.width / 2, row.mirrored)
            const code = findChild(page, "registerCodeField")
            verify(!code.LayoutMirroring.enabled)
            compare(code.effectiveHorizontalAlignment, TextInput.AlignLeft)
            harness.saveScreenshot(testWindow, "account-register-" + row.language)
            harness.chooseLanguage("en")
        }
    }
}
