import QtQuick
import QtQuick.Controls
import QtTest
import ui.login
import ui.my
import "../../../../widgets/ShowWebView"
import widgets
import "../../../../widgets/qml"

Item {
    id: testWindow
    width: 1194
    height: 834

    Component { id: loginComponent; LoginPage { } }
    Component { id: privacyComponent; PrivacyPage { } }
    Component { id: webComponent; ShowWebViewPage { } }
    Component {
        id: dialogComponent
        Rectangle {
            color: "#99000000"
            BaseDialogBody {
                anchors.centerIn: parent
                width: 320
                dialog: harness.dialogLayer.dialog
            }
        }
    }
    Component {
        id: toastComponent
        ToastLayer { service: harness.toasts }
    }

    TestCase {
        name: "Account"
        when: windowShown

        function openLogin(props, width, height) {
            UiDimens.setWindowSize(width, height)
            harness.pushLogin()
            const all = Object.assign({ width: width, height: height }, props)
            const page = createTemporaryObject(loginComponent, testWindow, all)
            verify(page)
            return page
        }

        function typeInto(item, text) {
            mouseClick(item)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function signInButton(page) { return findChild(page, "loginButton") }

        function test_untickedShowsTheDialogThenAgreeAndSignIn() {
            harness.reset(false)
            harness.useShared(false)
            const page = openLogin({}, 1194, 834)
            typeInto(findChild(page, "loginEmailField"), "li@example.cn")
            typeInto(findChild(page, "loginPasswordField"), "secret-1")
            mouseClick(signInButton(page))
            tryVerify(() => harness.dialogLayer.dialog !== null, shortWait)
            compare(harness.requestPaths(), [])
            const shown = createTemporaryObject(dialogComponent, testWindow,
                                                { width: testWindow.width, height: testWindow.height })
            compare(findChild(shown, "dialogTitle").text, "Please read the agreements")
            verify(!findChild(shown, "dialogContent").visible)
            compare(findChild(shown, "dialogLink0").text, "《User Agreement》 ")
            compare(findChild(shown, "dialogLink1").text, "《Privacy Agreement》")
            compare(findChild(shown, "dialogConfirm").text, "Agree")
            compare(findChild(shown, "dialogCancel").text, "Disagree")
            harness.saveScreenshot(testWindow, "account-agreement-dialog")
            mouseClick(findChild(shown, "dialogConfirm"))
            tryVerify(() => harness.dialogLayer.dialog === null, shortWait)
            shown.destroy()
            verify(page.view.agreed)
            compare(harness.requestPaths(), [])
            mouseClick(signInButton(page))
            tryVerify(() => harness.loggedIn(), shortWait)
            compare(harness.requestPaths(), ["/v2/user/login4client", "/aiot/api/system/user/login"])
            compare(harness.json(1), { token: "user-token-0001", platform: "Orvel" })
            tryVerify(() => harness.routeCount() === 1, shortWait)
            verify(harness.tokenStored())
        }

        function test_phoneSignIn_data() {
            return [
                { tag: "mainland", country: "CN", digits: "13812345678", dial: undefined },
                { tag: "germany", country: "DE", digits: "15123456789", dial: "+49" },
            ]
        }

        function test_phoneSignIn(row) {
            harness.reset(false)
            harness.useShared(true)
            const page = openLogin({}, 1194, 834)
            harness.selectCountry(page, row.country)
            typeInto(findChild(page, "intl_text_input_key"), row.digits)
            tryVerify(() => page.view.phoneInput.errorText === "" && harness.accountPages.layout.phoneText === row.digits, shortWait)
            typeInto(findChild(page, "loginPasswordField"), "pw-123456")
            mouseClick(findChild(findChild(page, "loginAgreementTablet"), "agreementCheckBox"))
            verify(page.view.agreed)
            mouseClick(signInButton(page))
            tryVerify(() => harness.loggedIn(), shortWait)
            const form = harness.form(0)
            compare(form.phone, row.digits)
            compare(form.dial_code, row.dial)
            compare(form.password, "pw-123456")
        }

        function test_anEmailWithCapitalsGoesAsTypedAndIsStoredInLowerCase() {
            harness.reset(false)
            harness.useShared(false)
            harness.script(JSON.stringify([{ path: "/v2/user/login4client", json: {
                status: 0, data: { id: 3, token: "user-token-0001", nickname: "Li", email: "Li@Example.CN" } } }]))
            const page = openLogin({}, 1194, 834)
            typeInto(findChild(page, "loginEmailField"), "Li@Example.CN")
            typeInto(findChild(page, "loginPasswordField"), "secret-1")
            mouseClick(findChild(page, "agreementLead"))
            verify(page.view.agreed)
            mouseClick(signInButton(page))
            tryVerify(() => harness.loggedIn(), shortWait)
            compare(harness.form(0).email, "Li@Example.CN")
            compare(harness.storedEmail(), "li@example.cn")
        }

        function test_aRefusalShowsItsToastAndKeepsTheInput() {
            harness.reset(false)
            harness.useShared(false)
            harness.script(JSON.stringify([{ path: "/v2/user/login4client", json: { status: 100 } }]))
            const page = openLogin({}, 1194, 834)
            const toast = createTemporaryObject(toastComponent, testWindow,
                                                { width: testWindow.width, height: testWindow.height })
            typeInto(findChild(page, "loginEmailField"), "nobody@example.cn")
            typeInto(findChild(page, "loginPasswordField"), "secret-1")
            page.view.clickPrivacy(true)
            mouseClick(signInButton(page))
            tryCompare(harness.toasts, "toastText", "User does not exist", shortWait)
            verify(harness.toasts.toastVisible)
            compare(harness.routeCount(), 2)
            compare(findChild(page, "loginEmailField").text, "nobody@example.cn")
            compare(findChild(page, "loginPasswordField").text, "secret-1")
            verify(!harness.loggedIn())
            toast.destroy()
        }

        function test_logoutArgumentsPreFillTheAccount() {
            harness.reset(false)
            harness.useShared(true)
            const page = openLogin({ routeArgument: { account: "me@x.cn", accountType: "email", dialCode: "" } },
                                   1194, 834)
            verify(!findChild(page, "loginPhoneInput").visible)
            compare(findChild(page, "loginEmailField").text, "me@x.cn")
            typeInto(findChild(page, "loginEmailField"), "m")
            compare(harness.accountPages.layout.emailText, "me@x.cnm")
        }

        function test_theModeSwitch() {
            harness.reset(false)
            harness.useShared(true)
            const page = openLogin({}, 1194, 834)
            verify(findChild(page, "loginPhoneInput").visible)
            const switcher = findChild(page, "loginTypeButton")
            compare(switcher.contentItem.text, "Sign in by email")
            mouseClick(switcher)
            verify(!findChild(page, "loginPhoneInput").visible)
            verify(findChild(page, "loginEmailField").visible)
            compare(switcher.contentItem.text, "Sign in by phone number")
        }

        function test_screensInBothArrangements() {
            harness.reset(false)
            harness.useShared(true)
            const phone = openLogin({}, 375, 667)
            compare(findChild(phone, "loginTitle").text, "Sign in OrvelRobotics")
            compare(findChild(phone, "loginTitle").horizontalAlignment, Text.AlignHCenter)
            verify(findChild(phone, "loginAgreementPhone").visible)
            verify(!findChild(phone, "loginAgreementTablet").visible)
            compare(findChild(phone, "loginSheet").height, 538 * UiDimens.w)
            compare(findChild(phone, "loginAppNameText").font.pixelSize, 32 * UiDimens.sp)
            harness.saveScreenshot(phone, "account-login-phone")
            phone.destroy()

            harness.useShared(false)
            const tablet = openLogin({}, 1194, 834)
            compare(findChild(tablet, "loginTitle").horizontalAlignment, Text.AlignLeft)
            verify(findChild(tablet, "loginAgreementTablet").visible)
            verify(!findChild(tablet, "loginAgreementPhone").visible)
            compare(findChild(tablet, "loginSheet").height, 627 * UiDimens.h)
            compare(findChild(tablet, "agreementLead").text, "I have read and agree to")
            harness.saveScreenshot(tablet, "account-login-tablet")
        }

        function test_thePrivacyPageOpensTheWebPageScreen() {
            harness.reset(false)
            UiDimens.setWindowSize(1194, 834)
            const privacy = createTemporaryObject(privacyComponent, testWindow,
                                                  { width: testWindow.width, height: testWindow.height })
            compare(findChild(privacy, "privacyTitle").text, "Permissions and Privacy")
            compare(findChild(privacy, "privacyPanel").width, testWindow.width * 0.6)
            harness.saveScreenshot(privacy, "account-privacy")
            mouseClick(findChild(privacy, "privacyRow2"))
            compare(harness.topRoute(), "/showWebView")
            const argument = harness.topArgument()
            compare(argument.title, "User Agreement")
            // The document's page on the host of the preference.
            compare(argument.url, harness.documentHost() + "/private/veyrun_user_en.html")
            privacy.destroy()

            const web = createTemporaryObject(webComponent, testWindow,
                                              { width: testWindow.width, height: testWindow.height,
                                                routeArgument: argument })
            compare(findChild(web, "browserAddress").text, argument.url)
            compare(web.title, "User Agreement")
            tryVerify(() => harness.openedUrls().length === 1, shortWait)
            compare(harness.openedUrls()[0], argument.url)
            harness.saveScreenshot(web, "account-web-page")
        }
    }
}
