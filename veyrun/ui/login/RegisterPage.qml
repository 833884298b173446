import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import widgets.intl_input_phone_number
import ui.login
import ui.my

// The sign-up screen: phone number or e-mail, password twice, the code with its "Send", the
// agreement tick and the links. Every decision is the view's (RegisterController).
Item {
    id: page

    property var routeArgument
    readonly property RegisterController view: AccountPages.registerView(page)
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
        type: 1

        Column {
            id: form
            objectName: "registerForm"
            x: page.mobile ? (parent.width - page.fieldWidth) / 2 : 40 * page.w
            width: page.mobile ? page.fieldWidth : parent.width - 80 * page.w
            spacing: 12 * UiDimens.h

            Text {
                objectName: "registerTitle"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.titleText
                textFormat: Text.PlainText
                color: "#333333"
                font.pixelSize: 22 * UiDimens.sp
                font.bold: true
            }
            Text {
                objectName: "registerDescription1"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.description1
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }
            Text {
                objectName: "registerDescription2"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.description2
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }

            InternationalPhoneNumberInput {
                objectName: "registerPhoneInput"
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
                    objectName: "registerEmailField"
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
                    objectName: "registerEmailError"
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
                    objectName: "registerPasswordField"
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
                    objectName: "registerPasswordError"
                    visible: text !== ""
                    text: page.view.passwordError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }
            Column {
                width: page.fieldWidth
                spacing: 2
                TextField {
                    objectName: "registerConfirmField"
                    // Latin text and digits: left to right in every language.
                    LayoutMirroring.enabled: false
                    width: parent.width
                    text: page.view.confirmation
                    placeholderText: S.loginPageFormConfirmPassword
                    echoMode: TextInput.Password
                    font.pixelSize: page.inputFont
                    onTextEdited: page.view.setConfirmation(text)
                }
                Text {
                    objectName: "registerConfirmError"
                    visible: text !== ""
                    text: page.view.confirmationError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }
            Column {
                width: page.fieldWidth
                spacing: 2
                TextField {
                    objectName: "registerCodeField"
                    // Latin text and digits: left to right in every language.
                    LayoutMirroring.enabled: false
                    width: parent.width
                    text: page.view.code
                    placeholderText: S.loginPageFormEnterYourCode
                    inputMethodHints: Qt.ImhDigitsOnly
                    font.pixelSize: page.inputFont
                    rightPadding: sendSuffix.width + 20 * UiDimens.w
                    onTextEdited: page.view.setCode(text)
                    ValidateCodeSuffix {
                        id: sendSuffix
                        objectName: "registerSend"
                        anchors.right: parent.right
                        // Off the field's edge, as the field's text is.
                        anchors.rightMargin: 12 * UiDimens.w
                        anchors.verticalCenter: parent.verticalCenter
                        controller: page.view.sendButton
                    }
                }
                Text {
                    objectName: "registerCodeError"
                    visible: text !== ""
                    text: page.view.codeError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }

            Flow {
                width: parent.width
                spacing: 16 * page.w
                Agreement {
                    objectName: "registerAgreementTablet"
                    visible: !page.mobile
                    links: AccountPages.agreement
                    checked: page.view.agreed
                    onToggled: value => page.view.clickPrivacy(value)
                }
                PlainTextButton {
                    objectName: "registerForgetLink"
                    text: S.loginPageForgetPassword
                    onClicked: page.view.forgetPassword()
                }
                PlainTextButton {
                    objectName: "registerSignInLink"
                    text: S.registerPageLoginAccount
                    onClicked: page.view.signIn()
                }
            }

            SizedTextButton {
                objectName: "registerButton"
                anchors.horizontalCenter: page.mobile ? parent.horizontalCenter : undefined
                width: page.fieldWidth
                text: S.registerPageRegister
                color: page.mobile ? "#FF3F67FF" : "#FF2C4FD8"
                pressAction: () => page.view.tapRegister()
            }

            LoginTypeButton {
                objectName: "registerModeSwitch"
                width: parent.width
                isByPhone: page.shared.isByPhone
                fontSize: page.inputFont
                emailLabel: S.loginPageRegisterByEmail
                phoneLabel: S.loginPageRegisterByPhone
                onTapped: page.view.toggleMode()
            }

            Agreement {
                objectName: "registerAgreementPhone"
                visible: page.mobile
                links: AccountPages.agreement
                checked: page.view.agreed
                centered: true
                onToggled: value => page.view.clickPrivacy(value)
            }
        }
    }
}
