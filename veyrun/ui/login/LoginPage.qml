import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import widgets.intl_input_phone_number
import ui.login
import ui.my

// The sign-in screen: phone number or e-mail, password, the agreement tick, and the links to
// the sign-up and forgotten-password screens. Every decision is the view's (LoginController).
Item {
    id: page

    property var routeArgument
    readonly property LoginController view: AccountPages.loginView(page, routeArgument)
    readonly property LoginPageLayout shared: AccountPages.layout
    readonly property bool mobile: view.isMobile
    readonly property real w: UiDimens.w
    readonly property real fieldWidth: (UiDimens.isPhone ? 302 : 670) * w
    readonly property real inputFont: shared.fontSize * UiDimens.sp

    focus: true
    Component.onCompleted: view.setTablet(!UiDimens.isPhone)

    Connections {
        target: page.view
        function onUnfocusRequested() { page.forceActiveFocus() }
    }

    LoginLayout {
        id: frame
        anchors.fill: parent
        appName: page.view.appName
        versionText: page.view.versionText

        Column {
            id: form
            objectName: "loginForm"
            x: page.mobile ? (parent.width - page.fieldWidth) / 2 : 40 * page.w
            width: page.mobile ? page.fieldWidth : parent.width - 80 * page.w
            spacing: 12 * UiDimens.h

            Text {
                objectName: "loginTitle"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.titleText
                textFormat: Text.PlainText
                color: "#333333"
                font.pixelSize: 22 * UiDimens.sp
                font.bold: true
            }
            Text {
                objectName: "loginDescription1"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.description1
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }
            Text {
                objectName: "loginDescription2"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.description2
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }

            InternationalPhoneNumberInput {
                objectName: "loginPhoneInput"
                visible: page.shared.isByPhone
                width: page.fieldWidth
                controller: page.view.phoneInput
                placeholderText: S.loginPageFormPhone
                searchPlaceholderText: S.loginPageFormSearchCountry
                fieldFont.pixelSize: page.inputFont
                labelFont.pixelSize: page.inputFont
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }

            Column {
                visible: !page.shared.isByPhone
                width: page.fieldWidth
                spacing: 2
                TextField {
                    objectName: "loginEmailField"
                    // Latin text and digits: left to right in every language.
                    LayoutMirroring.enabled: false
                    width: parent.width
                    text: page.shared.emailText
                    placeholderText: S.loginPageFormEmail
                    font.pixelSize: page.inputFont
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    onTextEdited: page.view.setEmail(text)
                }
                Text {
                    objectName: "loginEmailError"
                    visible: text !== ""
                    text: page.view.emailError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }

            Column {
                width: page.fieldWidth
                spacing: 2
                TextField {
                    objectName: "loginPasswordField"
                    // Latin text and digits: left to right in every language.
                    LayoutMirroring.enabled: false
                    width: parent.width
                    text: page.view.password
                    placeholderText: S.loginPageFormPassword
                    echoMode: TextInput.Password
                    font.pixelSize: page.inputFont
                    onTextEdited: page.view.setPassword(text)
                }
                Text {
                    objectName: "loginPasswordError"
                    visible: text !== ""
                    text: page.view.passwordError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }

            Row {
                anchors.right: parent.right
                spacing: 16 * page.w
                PlainTextButton {
                    objectName: "loginForgetLink"
                    text: S.loginPageForgetPassword
                    onClicked: page.view.forgetPassword()
                }
                PlainTextButton {
                    objectName: "loginRegisterLink"
                    text: S.loginPageRegister
                    onClicked: page.view.signUp()
                }
            }

            Agreement {
                objectName: "loginAgreementTablet"
                visible: !page.mobile
                links: AccountPages.agreement
                checked: page.view.agreed
                onToggled: value => page.view.clickPrivacy(value)
            }

            SizedTextButton {
                objectName: "loginButton"
                anchors.horizontalCenter: page.mobile ? parent.horizontalCenter : undefined
                width: page.fieldWidth
                text: S.login
                color: page.mobile ? "#FF3F67FF" : "#FF2C4FD8"
                pressAction: () => page.view.tapLogin()
            }

            LoginTypeButton {
                width: parent.width
                isByPhone: page.shared.isByPhone
                fontSize: page.inputFont
                emailLabel: S.loginPageByEmail
                phoneLabel: S.loginPageByPhone
                onTapped: page.view.toggleMode()
            }

            Agreement {
                objectName: "loginAgreementPhone"
                visible: page.mobile
                links: AccountPages.agreement
                checked: page.view.agreed
                centered: true
                onToggled: value => page.view.clickPrivacy(value)
            }
        }
    }
}
