import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.login

// The code screen: the address the code goes to, the code with its "Send", and the check. Every decision is the view's (ValidateController).
Item {
    id: page

    property var routeArgument
    readonly property ValidateController view: AccountPages.validateView(page, routeArgument)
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
                objectName: "validateTitle"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: S.validatePage
                textFormat: Text.PlainText
                color: "#333333"
                font.pixelSize: 22 * UiDimens.sp
                font.bold: true
            }
            Text {
                objectName: "validateDescription"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: S.validatePageDescription
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }
            Text {
                objectName: "validateAddress"
                width: parent.width
                horizontalAlignment: page.mobile ? Text.AlignHCenter : Text.AlignLeft
                text: page.view.address
                textFormat: Text.PlainText
                color: "#999999"
                font.pixelSize: 13 * UiDimens.sp
            }
            Column {
                width: page.fieldWidth
                spacing: 2
                TextField {
                    id: validateCodeInput
                    objectName: "validateCodeField"
                    // Latin text and digits: left to right in every language.
                    LayoutMirroring.enabled: false
                    width: parent.width
                    text: page.view.code
                    placeholderText: S.loginPageFormEnterYourCode
                    inputMethodHints: Qt.ImhDigitsOnly
                    font.pixelSize: page.inputFont
                    onTextEdited: page.view.setCode(text)
                    rightPadding: validateSuffix.width + 20 * UiDimens.w
                    ValidateCodeSuffix {
                        id: validateSuffix
                        objectName: "validateSend"
                        anchors.right: parent.right
                        // Off the field's edge, as the field's text is.
                        anchors.rightMargin: 12 * UiDimens.w
                        anchors.verticalCenter: parent.verticalCenter
                        controller: page.view.sendButton
                    }
                }
                Text {
                    objectName: "validateCodeError"
                    visible: text !== ""
                    text: page.view.codeError
                    textFormat: Text.PlainText
                    color: "#E53935"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }
            SizedTextButton {
                objectName: "validateNext"
                anchors.horizontalCenter: page.mobile ? parent.horizontalCenter : undefined
                width: page.fieldWidth
                text: S.loginPageNext
                color: page.mobile ? "#FF3F67FF" : "#FF2C4FD8"
                pressAction: () => page.view.next()
            }
        }
    }
}
