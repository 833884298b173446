import QtQuick
import Kavo.L10n as Kavo
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// The project list: the total banner, the list heading with the delete control, and one row
// per project. The page's controller decides; this only lays out and binds.
Rectangle {
    id: page

    property var routeArgument
    readonly property ProjectListController controller: ProjectScreens.createList(page)

    color: ThemeColor.background

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.allProjects
    }

    // ProjectTotal
    Item {
        id: total
        objectName: "projectTotal"
        anchors.top: header.bottom
        width: parent.width
        height: 110 * UiDimens.w
        Image {
            anchors.fill: parent
            anchors.margins: 10 * UiDimens.w
            source: "../../assets/images/project_sum_bg.svg"
            fillMode: Image.Stretch
        }
        Column {
            anchors.centerIn: parent
            Text {
                objectName: "projectTotalCount"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.controller.total
                font.bold: true
                font.pixelSize: 32 * UiDimens.sp
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Kavo.S.projectSum
                textFormat: Text.PlainText
                font.pixelSize: 14 * UiDimens.sp
                color: "white"
            }
        }
    }

    Rectangle {
        anchors.top: total.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        color: "white"

        Item {
            id: heading
            width: parent.width
            height: 44 * UiDimens.w
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16 * UiDimens.w
                anchors.verticalCenter: parent.verticalCenter
                text: Kavo.S.projectList
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16 * UiDimens.sp
                color: ThemeColor.textPrimary
            }
            Item {
                objectName: "projectDeleteButton"
                anchors.right: parent.right
                width: 44 * UiDimens.w
                height: 44 * UiDimens.w
                opacity: page.controller.hasChecked ? 1 : 0.38
                Image {
                    anchors.centerIn: parent
                    width: 22 * UiDimens.w
                    height: width
                    source: "../../assets/images/icon_delete.svg"
                    sourceSize.width: width
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: page.controller.hasChecked
                    onClicked: page.controller.askDelete()
                }
            }
        }

        ListView {
            id: list
            objectName: "projectListView"
            anchors.top: heading.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: page.controller.rows
            footer: Item { width: list.width; height: 40 * UiDimens.w }
            delegate: ProjectListItem {
                width: list.width
                objectName: "projectRow" + index
                onOpened: page.controller.open(index)
                onToggled: page.controller.toggleCheck(index)
            }
        }
    }
}
