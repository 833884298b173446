import QtQuick
import QtQuick.Layouts
import widgets
import ui.projectList

// The delete question over its DeleteProjectDialog: warning sign, title, text, the optional
// "also from the scanner" box, Cancel and Confirm. A tap outside or the back key cancels.
ProjectDialogFrame {
    id: host

    required property DeleteProjectDialogModel dialog

    boxHeight: column.implicitHeight + 40 * w
    onOutsideTapped: dialog.cancel()
    onBackPressed: dialog.cancel()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20 * host.w
        spacing: 16 * host.w

        RowLayout {
            spacing: 8 * host.w
            Text {
                text: "\u26A0"
                color: "#FF5252"
                font.pixelSize: 24 * UiDimens.sp
            }
            Text {
                objectName: "deleteTitle"
                Layout.fillWidth: true
                text: host.dialog.title
                textFormat: Text.PlainText
                color: "#333333"
                font.pixelSize: 24 * UiDimens.sp
                font.bold: true
            }
        }
        Text {
            objectName: "deleteText"
            Layout.fillWidth: true
            text: host.dialog.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#333333"
            font.pixelSize: 14 * UiDimens.sp
        }
        RowLayout {
            visible: host.dialog.hasCheckBox
            spacing: 6 * host.w
            VYCheckBox {
                objectName: "deleteFromScanner"
                implicitWidth: 30
                implicitHeight: 30
                value: host.dialog.fromScanner
                onChanged: host.dialog.toggleFromScanner()
            }
            Text {
                objectName: "deleteFromScannerText"
                Layout.fillWidth: true
                text: host.dialog.checkText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: host.dialog.fromScanner ? "black" : "#8A000000"
                font.bold: host.dialog.fromScanner
                font.pixelSize: 13 * UiDimens.sp
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PlainTextButton {
                objectName: "deleteCancel"
                text: host.dialog.cancelText
                tone: "#666666"
                onClicked: host.dialog.cancel()
            }
            PlainTextButton {
                objectName: "deleteConfirm"
                text: host.dialog.confirmText
                onClicked: host.dialog.confirm()
            }
        }
    }
}
