import QtQuick
import QtQuick.Layouts
import widgets
import ui.projectList

// The rename form over its RenameProjectDialog: the shared field (at most 100 characters) with
// its check, Cancel and Confirm. Neither a tap outside nor the back key closes it.
ProjectDialogFrame {
    id: host

    required property RenameProjectDialogModel dialog

    boxWidth: (UiDimens.isPhone ? 400 : 600) * w + 40 * w
    boxHeight: (UiDimens.isPhone ? 100 : 200) * w + 120 * w

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20 * host.w
        spacing: 10 * host.w

        Text {
            objectName: "renameTitle"
            Layout.fillWidth: true
            text: host.dialog.title
            textFormat: Text.PlainText
            color: "#333333"
            font.pixelSize: 18 * UiDimens.sp
            font.bold: true
        }
        InputField {
            id: field
            objectName: "renameField"
            Layout.fillWidth: true
            label: host.dialog.label
            maxLength: host.dialog.maxLength
            text: host.dialog.name
            autofocus: true
            validator: function(text) { return host.dialog.errorText }
            onEdited: (text) => host.dialog.setName(text)
        }
        Text {
            objectName: "renameError"
            Layout.fillWidth: true
            text: host.dialog.errorText
            visible: text !== ""
            textFormat: Text.PlainText
            color: "red"
            font.pixelSize: 12 * UiDimens.sp
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PlainTextButton {
                objectName: "renameCancel"
                text: host.dialog.cancelText
                tone: "#666666"
                onClicked: host.dialog.cancel()
            }
            PlainTextButton {
                objectName: "renameConfirm"
                text: host.dialog.confirmText
                onClicked: {
                    host.forceActiveFocus()
                    host.dialog.confirm()
                }
            }
        }
    }
}
