import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.login

// The new-password screen: the new password twice, then back to sign-in. Every decision is the view's (PasswordController).
Item {
    id: page

    property var routeArgument
    readonly property PasswordController view: AccountPages.passwordView(page, routeArgument)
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
        type: 0

        Column {
            x: page.mobile ? (parent.width - page.fieldWidth) / 2 : 40 * page.w
            width: page.mobile ? page.fieldWidth : parent.width - 80 * page.w
            spacing: 12 * UiDimens.h

            Text {
                objectName: "passwordTitle"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: S.passwordPage
                textFormat: Text.PlainText
                color: "#333333"
                font.pixelSize: 22 * UiDimens.sp
                font.bold: true
            }
            Text {
                objectName: "passwordDescription"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: S.passwordPageDescription
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }
            Column {
                width: page.fieldWidth
                spacing: 2
                TextField {
                    id: passwordNewInput
                    objectName: "passwordNewField"
                    // Latin text and digits: left to right in every language.
                    LayoutMirroring.enabled: false
                    width: parent.width
                    text: page.view.password
                    placeholderText: S.loginPageFormEnterNewPassword
                    echoMode: TextInput.Password
                    font.pixelSize: page.inputFont
                    onTextEdited: page.view.setPassword(text)
                }
                Text {
                    objectName: "passwordNewError"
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
                    id: passwordConfirmInput
                    objectName: "passwordConfirmField"
                    // Latin text and digits: left to right in every language.
                    LayoutMirroring.enabled: false
                    width: parent.width
                    text: page.view.confirmation
                    placeholderText: S.loginPageFormEnterConfirmPassword
                    echoMode: TextInput.Password
                    font.pixelSize: page.inputFont
                    onTextEdited: page.view.setConfirmation(text)
                }
                Text {
                    objectName: "passwordConfirmError"
                    visible: text !== ""
                    text: page.view.confirmationError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }
            SizedTextButton {
                objectName: "passwordConfirmButton"
                anchors.horizontalCenter: page.mobile ? parent.horizontalCenter : undefined
                width: page.fieldWidth
                text: S.confirm
                color: page.mobile ? "#FF3F67FF" : "#FF2C4FD8"
                pressAction: () => page.view.confirm()
            }
        }
    }
}
