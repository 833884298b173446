import QtQuick
import "../../ThemeColor.js" as ThemeColor
import kavo.ui
import widgets

// The mount-point history in its dialog, newest first. A tap picks a name, a long press
// slides the red delete strip in or out on every row; delete, then the check mark, removes
// the entry.
ListView {
    id: list

    property MountPointHistorySelectContentState content
    readonly property real buttonWidth: 44 * UiDimens.w

    implicitHeight: Math.min(contentHeight, 300 * UiDimens.w)
    height: implicitHeight
    clip: true
    model: content ? content.rows : []
    spacing: 6 * UiDimens.w

    delegate: Item {
        id: row
        required property int index
        required property var modelData
        readonly property MountPointHistorySelectContent view:
            ListView.view as MountPointHistorySelectContent
        readonly property MountPointHistorySelectContentState content: view ? view.content : null
        readonly property real buttonWidth: view ? view.buttonWidth : 0
        objectName: "historyRow"
        width: view ? view.width : 0
        height: 52 * UiDimens.w
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: 8 * UiDimens.w
            border.width: row.modelData.selected ? 1 : 0
            border.color: ThemeColor.primary
            color: "transparent"
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 10 * UiDimens.w
            width: parent.width - 20 * UiDimens.w - 2 * row.buttonWidth
            Text {
                objectName: "historyName"
                width: parent.width
                text: row.modelData.name
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 15 * UiDimens.sp
                color: row.modelData.selected ? ThemeColor.primary : ThemeColor.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "historyTime"
                width: parent.width
                text: row.modelData.time
                textFormat: Text.PlainText
                font.pixelSize: 12 * UiDimens.sp
                color: ThemeColor.textHint
                maximumLineCount: 1
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.content.tap(row.index)
            onPressAndHold: row.content.longPress()
        }

        Row {
            id: strip
            objectName: "historyDeleteStrip"
            height: parent.height
            // Out of the row by one button's width while hidden.
            x: row.content && row.content.stripShown ? row.width - width : row.width - width + row.buttonWidth
            Behavior on x { NumberAnimation { duration: row.content ? row.content.stripMilliseconds : 0 } }

            Rectangle {
                objectName: "historyDeleteConfirm"
                visible: row.modelData.confirming
                width: row.buttonWidth
                height: parent.height
                color: "#FF4D4F"
                Image {
                    anchors.centerIn: parent
                    width: 22 * UiDimens.w
                    height: width
                    source: "../../../assets/images/icon_dialog_selected.svg"
                    sourceSize.width: width
                    sourceSize.height: height
                }
                MouseArea { anchors.fill: parent; onClicked: row.content.confirmDelete(row.index) }
            }
            Rectangle {
                objectName: "historyDeleteCancel"
                visible: row.modelData.confirming
                width: row.buttonWidth
                height: parent.height
                color: "#DDE7FF"
                Text {
                    anchors.centerIn: parent
                    text: "\u00d7"
                    textFormat: Text.PlainText
                    font.pixelSize: 20 * UiDimens.sp
                    color: ThemeColor.primary
                }
                MouseArea { anchors.fill: parent; onClicked: row.content.cancelDelete(row.index) }
            }
            Rectangle {
                objectName: "historyDelete"
                visible: !row.modelData.confirming
                width: row.buttonWidth
                height: parent.height
                color: "#FF4D4F"
                Image {
                    anchors.centerIn: parent
                    width: 22 * UiDimens.w
                    height: width
                    source: "../../../assets/images/icon_delete_coord.svg"
                    sourceSize.width: width
                    sourceSize.height: height
                }
                MouseArea { anchors.fill: parent; onClicked: row.content.askDelete(row.index) }
            }
        }
    }
}
