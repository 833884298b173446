import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.slam

// "Modify Device Name": one field holding the current name, checked on confirm; the dialog
// closes once a valid name has been written. A tap outside leaves it open.
Popup {
    id: dialog
    objectName: "deviceNameDialog"

    // A DeviceRenameController.
    property DeviceRenameController controller: null

    anchors.centerIn: Overlay.overlay
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 20 * UiDimens.w
    background: Rectangle { radius: 12 * UiDimens.w; color: "#2b2b2b" }

    Connections {
        target: dialog.controller
        function onDone() { dialog.close() }
    }

    // The popup's one child: it sizes the popup, and its ids stay out of a deferred content item.
    Column {
        spacing: 10 * UiDimens.w
        Text {
            textFormat: Text.PlainText
            text: S.settingsPageDeviceNameModify
            color: "white"
            font.bold: true
            font.pixelSize: 18 * UiDimens.sp
        }
        TextField {
            id: field
            objectName: "deviceNameField"
            width: 200 * UiDimens.w
            height: 50 * UiDimens.w
            placeholderText: S.settingsPageDeviceNameInput
            text: dialog.controller ? dialog.controller.name : ""
            onTextEdited: dialog.controller.name = text
        }
        Text {
            objectName: "deviceNameError"
            visible: text.length > 0
            width: 200 * UiDimens.w
            wrapMode: Text.Wrap
            color: "#ff6b6b"
            font.pixelSize: 12 * UiDimens.sp
            textFormat: Text.PlainText
            text: dialog.controller ? dialog.controller.errorText : ""
        }
        Row {
            anchors.right: parent.right
            spacing: 12 * UiDimens.w
            Button {
                objectName: "deviceNameCancel"
                text: S.cancel
                onClicked: dialog.close()
            }
            Button {
                objectName: "deviceNameConfirm"
                text: S.confirm
                enabled: dialog.controller !== null && !dialog.controller.busy
                onClicked: {
                    field.focus = false
                    dialog.controller.confirm()
                }
            }
        }
    }
}
