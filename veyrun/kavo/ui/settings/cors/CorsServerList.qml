import QtQuick
import QtQuick.Controls
import kavo.ui
import "../../ThemeColor.js" as ThemeColor
import widgets

// The server-add page's casters: name and address per row; a tap takes a row into the form,
// its close button asks to delete it.
ListView {
    property ServerAddFormState form

    clip: true
    spacing: 8 * UiDimens.w
    model: form ? form.servers : []
    delegate: Rectangle {
        id: entry
        required property int index
        required property var modelData
        readonly property CorsServerList owner: ListView.view as CorsServerList
        objectName: "serverEntry"
        width: owner ? owner.width : 0
        height: 52 * UiDimens.w
        radius: 6 * UiDimens.w
        color: "white"
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 10 * UiDimens.w
            width: parent.width - 20 * UiDimens.w - 44 * UiDimens.w
            Text {
                objectName: "serverEntryName"
                width: parent.width
                text: entry.modelData.name
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 15 * UiDimens.sp
                color: ThemeColor.textPrimary
                elide: Text.ElideRight
            }
            Text {
                objectName: "serverEntryDetail"
                width: parent.width
                text: entry.modelData.detail
                textFormat: Text.PlainText
                font.pixelSize: 12 * UiDimens.sp
                color: ThemeColor.textHint
                elide: Text.ElideRight
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: entry.owner.form.tapServer(entry.index)
        }
        ToolButton {
            objectName: "serverEntryClose"
            visible: entry.owner ? entry.owner.form.canDelete : false
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 44 * UiDimens.w
            height: 44 * UiDimens.w
            text: "\u00d7"
            onClicked: entry.owner.form.askDelete(entry.index)
        }
    }
}
