import QtQuick
import QtQuick.Layouts
import widgets
import ui.projectList

// The keyword form over its ProjectSearchDialog; a tap outside or the back key closes it.
ProjectDialogFrame {
    id: host

    required property ProjectSearchDialog dialog

    boxHeight: 240 * w
    onOutsideTapped: dialog.cancel()
    onBackPressed: dialog.cancel()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20 * host.w
        spacing: 10 * host.w

        Text {
            objectName: "searchTitle"
            Layout.fillWidth: true
            text: host.dialog.title
            textFormat: Text.PlainText
            color: "#333333"
            font.pixelSize: 18 * UiDimens.sp
            font.bold: true
        }
        Text {
            objectName: "searchLine"
            Layout.fillWidth: true
            text: host.dialog.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#666666"
            font.pixelSize: 13 * UiDimens.sp
        }
        InputField {
            objectName: "searchField"
            Layout.fillWidth: true
            text: host.dialog.keyword
            autofocus: true
            validator: function(text) { return host.dialog.errorText }
            onEdited: (text) => host.dialog.setKeyword(text)
        }
        Text {
            objectName: "searchError"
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
                objectName: "searchCancel"
                text: host.dialog.cancelText
                tone: "#666666"
                onClicked: host.dialog.cancel()
            }
            PlainTextButton {
                objectName: "searchConfirm"
                text: host.dialog.confirmText
                onClicked: {
                    host.forceActiveFocus()
                    host.dialog.confirm()
                }
            }
        }
    }
}
