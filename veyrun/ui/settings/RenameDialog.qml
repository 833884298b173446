import QtQuick
import Veyrun.L10n
import widgets
import ui.settings

// "Modify Device Name": one field, Cancel and Confirm. Neither back nor a tap outside closes it.
Rectangle {
    id: dialog
    objectName: "renameDialog"

    property RegularSettingsController settings

    color: "#80000000"
    onVisibleChanged: if (visible && settings) field.text = settings.renameStart

    MouseArea {
        anchors.fill: parent
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32 * UiDimens.w, 360 * UiDimens.w)
        height: box.implicitHeight + 40 * UiDimens.w
        radius: 8
        color: "white"

        Column {
            id: box
            anchors.centerIn: parent
            width: parent.width - 40 * UiDimens.w
            spacing: 16 * UiDimens.w

            Text {
                objectName: "renameTitle"
                width: parent.width
                text: S.settingsPageDeviceNameModify
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 18
                font.bold: true
            }
            InputField {
                id: field
                objectName: "renameField"
                width: parent.width
                label: S.settingsPageDeviceNameInput
                onTextChanged: if (dialog.settings) dialog.settings.editRename(text)
            }
            Text {
                objectName: "renameError"
                visible: text !== ""
                width: parent.width
                text: dialog.settings ? dialog.settings.renameError : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "red"
                font.pixelSize: 12
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24 * UiDimens.w

                StyledButton {
                    objectName: "renameCancel"
                    buttonStyle: AppStyles.cancelButtonStyle
                    text: S.cancel
                    onClicked: dialog.settings.cancelRename()
                }
                StyledButton {
                    objectName: "renameConfirm"
                    buttonStyle: AppStyles.activeButtonStyle
                    text: S.confirm
                    onClicked: dialog.settings.confirmRename(field.text)
                }
            }
        }
    }
}
