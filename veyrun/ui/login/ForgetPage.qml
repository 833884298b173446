import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import widgets.intl_input_phone_number
import ui.login

// The forgotten-password screen: the phone number or e-mail address for the code. Every decision is the view's (ForgetController).
Item {
    id: page

    property var routeArgument
    readonly property ForgetController view: AccountPages.forgetView(page)
    readonly property LoginPageLayout shared: AccountPages.layout
    readonly property bool mobile: UiDimens.isPhone
    readonly property real w: UiDimens.w
    readonly property real fieldWidth: (UiDimens.isPhone ? 302 : 670) * w
    readonly property real inputFont: shared.fontSize * UiDimens.sp

    focus: true
    Component.onCompleted: shared.setScreen(!UiDimens.isPhone)

    Connections {
        target: page.view
        function onUnfocusRequested() { page.forceActiveFocus() }
    }

    LoginLayout {
        anchors.fill: parent
        appName: AccountPages.appName
        versionText: AccountPages.versionText
        type: 2

        Column {
            x: page.mobile ? (parent.width - page.fieldWidth) / 2 : 40 * page.w
            width: page.mobile ? page.fieldWidth : parent.width - 80 * page.w
            spacing: 12 * UiDimens.h

            Text {
                objectName: "forgetTitle"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: S.forgetPage
                textFormat: Text.PlainText
                color: "#333333"
                font.pixelSize: 22 * UiDimens.sp
                font.bold: true
            }
            Text {
                objectName: "forgetPrompt"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.prompt
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }
            InternationalPhoneNumberInput {
                objectName: "forgetPhoneInput"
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
                    objectName: "forgetEmailField"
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
                    objectName: "forgetEmailError"
                    visible: text !== ""
                    text: page.view.emailError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }
            SizedTextButton {
                objectName: "forgetNext"
                anchors.horizontalCenter: page.mobile ? parent.horizontalCenter : undefined
                width: page.fieldWidth
                text: S.loginPageNext
                color: page.mobile ? "#FF3F67FF" : "#FF2C4FD8"
                pressAction: () => page.view.next()
            }
            LoginTypeButton {
                objectName: "forgetModeSwitch"
                width: parent.width
                isByPhone: page.shared.isByPhone
                fontSize: page.inputFont
                emailLabel: S.loginPageResetByEmail
                phoneLabel: S.loginPageResetByPhone
                onTapped: page.view.toggleMode()
            }
        }
    }
}
