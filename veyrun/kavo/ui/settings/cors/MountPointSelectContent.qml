import QtQuick
import "../../ThemeColor.js" as ThemeColor
import kavo.ui
import widgets

// The rows of a fetched source table in the mount-point dialog; a tap makes a row the pick.
ListView {
    id: list

    property MountPointSelectContentState content

    implicitHeight: Math.min(contentHeight, 300 * UiDimens.w)
    height: implicitHeight
    clip: true
    model: content ? content.rows : []
    spacing: 6 * UiDimens.w

    delegate: Rectangle {
        id: row
        required property int index
        required property var modelData
        readonly property MountPointSelectContent view: ListView.view as MountPointSelectContent
        objectName: "mountPointRow"
        width: view ? view.width : 0
        height: 52 * UiDimens.w
        radius: 8 * UiDimens.w
        border.width: row.modelData.selected ? 1 : 0
        border.color: ThemeColor.primary
        color: "transparent"

        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 10 * UiDimens.w
            width: parent.width - 20 * UiDimens.w
            Text {
                objectName: "mountPointRowTitle"
                width: parent.width
                text: row.modelData.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 15 * UiDimens.sp
                color: row.modelData.selected ? ThemeColor.primary : ThemeColor.textPrimary
                elide: Text.ElideRight
            }
            Text {
                objectName: "mountPointRowDetail"
                width: parent.width
                text: row.modelData.detail
                textFormat: Text.PlainText
                font.pixelSize: 12 * UiDimens.sp
                color: row.modelData.selected ? ThemeColor.primary : ThemeColor.textHint
                elide: Text.ElideRight
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.view.content.tap(row.index)
        }
    }
}
