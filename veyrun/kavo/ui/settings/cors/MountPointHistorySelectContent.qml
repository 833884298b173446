import QtQuick
import "../../ThemeColor.js" as ThemeColor
import widgets

// The mount-point history in its dialog, newest first. A tap picks a name, a long press
// slides the red delete strip in or out on every row; delete, then the check mark, removes
// the entry.
ListView {
    id: list

    property var content
    readonly property real buttonWidth: 44 * UiDimens.w

    implicitHeight: Math.min(contentHeight, 300 * UiDimens.w)
    height: implicitHeight
    clip: true
    model: content ? content.rows : []
    spacing: 6 * UiDimens.w

    delegate: Item {
        id: row
        objectName: "historyRow"
        width: list.width
        height: 52 * UiDimens.w
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: 8 * UiDimens.w
            border.width: modelData.selected ? 1 : 0
            border.color: ThemeColor.primary
            color: "transparent"
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 10 * UiDimens.w
            width: parent.width - 20 * UiDimens.w - 2 * list.buttonWidth
            Text {
                objectName: "historyName"
                width: parent.width
                text: modelData.name
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 15 * UiDimens.sp
                color: modelData.selected ? ThemeColor.primary : ThemeColor.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "historyTime"
                width: parent.width
                text: modelData.time
                textFormat: Text.PlainText
                font.pixelSize: 12 * UiDimens.sp
                color: ThemeColor.textHint
                maximumLineCount: 1
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: list.content.tap(index)
            onPressAndHold: list.content.longPress()
        }

        Row {
            id: strip
            objectName: "historyDeleteStrip"
            height: parent.height
            // Out of the row by one button's width while hidden.
            x: list.content.stripShown ? row.width - width : row.width - width + list.buttonWidth
            Behavior on x { NumberAnimation { duration: list.content.stripMilliseconds } }

            Rectangle {
                objectName: "historyDeleteConfirm"
                visible: modelData.confirming
                width: list.buttonWidth
                height: parent.height
                color: "#FF4D4F"
                Image {
                    anchors.centerIn: parent
                    width: 22 * UiDimens.w
                    height: width
                    source: "../../../assets/images/icon_dialog_selected.svg"
                    sourceSize: Qt.size(width, height)
                }
                MouseArea { anchors.fill: parent; onClicked: list.content.confirmDelete(index) }
            }
            Rectangle {
                objectName: "historyDeleteCancel"
                visible: modelData.confirming
                width: list.buttonWidth
                height: parent.height
                color: "#DDE7FF"
                Text {
                    anchors.centerIn: parent
                    text: "\u00d7"
                    textFormat: Text.PlainText
                    font.pixelSize: 20 * UiDimens.sp
                    color: ThemeColor.primary
                }
                MouseArea { anchors.fill: parent; onClicked: list.content.cancelDelete(index) }
            }
            Rectangle {
                objectName: "historyDelete"
                visible: !modelData.confirming
                width: list.buttonWidth
                height: parent.height
                color: "#FF4D4F"
                Image {
                    anchors.centerIn: parent
                    width: 22 * UiDimens.w
                    height: width
                    source: "../../../assets/images/icon_delete_coord.svg"
                    sourceSize: Qt.size(width, height)
                }
                MouseArea { anchors.fill: parent; onClicked: list.content.askDelete(index) }
            }
        }
    }
}
