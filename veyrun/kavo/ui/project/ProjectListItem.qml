import QtQuick
import Kavo.L10n as Kavo
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// One project row: folder icon, "Current" tag and name, the point badge and the time, and
// the check control (none on the current project). Reads its model roles.
Item {
    id: row

    required property string name
    required property string pointText
    required property string timeText
    required property bool isCurrent
    required property bool isChecked
    required property int index

    signal opened()
    signal toggled()

    implicitHeight: 64 * UiDimens.w

    InkWellButton {
        id: body
        anchors.left: parent.left
        anchors.right: check.left
        height: parent.height
        radius: 0
        onTapped: row.opened()

        Item {
            width: body.width
            height: body.height

            Image {
                id: folder
                anchors.left: parent.left
                anchors.leftMargin: 16 * UiDimens.w
                anchors.verticalCenter: parent.verticalCenter
                width: 32 * UiDimens.w
                height: width
                source: "../../assets/images/icon_project_folder.svg"
                sourceSize.width: width
            }
            Column {
                anchors.left: folder.right
                anchors.leftMargin: 10 * UiDimens.w
                anchors.right: parent.right
                anchors.rightMargin: 4 * UiDimens.w
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6 * UiDimens.w
                Row {
                    width: parent.width
                    spacing: 6 * UiDimens.w
                    Rectangle {
                        id: tag
                        objectName: "currentTag"
                        visible: row.isCurrent
                        width: tagText.implicitWidth + 8 * UiDimens.w
                        height: tagText.implicitHeight + 2 * UiDimens.w
                        radius: 3 * UiDimens.w
                        color: "#FF4D1A"
                        Text {
                            id: tagText
                            anchors.centerIn: parent
                            text: Kavo.S.currentMark
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 11 * UiDimens.sp
                        }
                    }
                    Text {
                        objectName: "projectName"
                        width: parent.width - (tag.visible ? tag.width + parent.spacing : 0)
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: ThemeColor.textPrimary
                        font.pixelSize: 15 * UiDimens.sp
                    }
                }
                Item {
                    width: parent.width
                    height: badge.height
                    Rectangle {
                        id: badge
                        width: badgeText.implicitWidth + 8 * UiDimens.w
                        height: badgeText.implicitHeight + 2 * UiDimens.w
                        radius: 3 * UiDimens.w
                        color: ThemeColor.inputBackground
                        Text {
                            id: badgeText
                            objectName: "pointBadge"
                            anchors.centerIn: parent
                            text: row.pointText
                            textFormat: Text.PlainText
                            color: ThemeColor.textSecondary
                            font.pixelSize: 11 * UiDimens.sp
                        }
                    }
                    Text {
                        objectName: "projectTime"
                        anchors.right: parent.right
                        anchors.verticalCenter: badge.verticalCenter
                        text: row.timeText
                        color: ThemeColor.textHint
                        font.pixelSize: 12 * UiDimens.sp
                    }
                }
            }
        }
    }
    Item {
        id: check
        objectName: "projectCheck"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 44 * UiDimens.w
        height: 44 * UiDimens.w
        Image {
            anchors.centerIn: parent
            visible: !row.isCurrent
            width: 20 * UiDimens.w
            height: width
            sourceSize.width: width
            source: row.isChecked ? "../../assets/images/icon_project_selected.svg"
                                  : "../../assets/images/icon_project_unselected.svg"
        }
        // Also on the current project: its empty control takes the tap, so the row does not
        // open, and the controller leaves the current project unchecked.
        MouseArea {
            anchors.fill: parent
            onClicked: row.toggled()
        }
    }
}
