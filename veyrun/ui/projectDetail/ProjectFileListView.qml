import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.projectDetail

// The file section of a project's detail page: title and refresh button, size and count, and
// the tree's tiles. Everything it shows comes from its ProjectFileListController.
Column {
    id: section

    required property ProjectFileListController controller
    readonly property real w: UiDimens.w

    spacing: 8 * w

    Row {
        spacing: 8 * section.w
        height: 32 * section.w

        Text {
            objectName: "fileListTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: S.projectDetailInfoFile
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16 * UiDimens.sp
            font.bold: true
        }
        Item {
            objectName: "fileListRefresh"
            width: 32 * section.w
            height: 32 * section.w

            InfiniteRotationAnimation {
                objectName: "fileListRefreshing"
                anchors.centerIn: parent
                visible: section.controller.isRefreshing
                color: "white"
            }
            Text {
                anchors.centerIn: parent
                visible: !section.controller.isRefreshing
                text: "\u21bb"
                color: "white"
                font.pixelSize: 20 * UiDimens.sp
            }
            MouseArea {
                anchors.fill: parent
                onClicked: section.controller.getProjectFileList()
            }
        }
    }

    Row {
        spacing: 24 * section.w

        LabelValueText {
            objectName: "fileListSize"
            label: S.projectDetailInfoFileSize
            value: section.controller.sizeText
        }
        LabelValueText {
            objectName: "fileListCount"
            visible: section.controller.hasFiles
            label: S.projectDetailInfoFileNumber
            value: section.controller.fileNumText
        }
    }

    ListView {
        id: tiles

        objectName: "fileListTiles"
        width: section.width
        height: Math.max(0, section.height - y)
        clip: true
        model: section.controller.tiles
        ScrollBar.vertical: ScrollBar { }

        delegate: Rectangle {
            id: tile
            required property int index
            required property string title
            required property string subtitle
            required property bool isDirectory
            required property int depth
            required property bool isOpen
            readonly property real w: UiDimens.w
            readonly property ProjectFileTiles tiles: ListView.view.model as ProjectFileTiles

            objectName: "fileTile_" + index
            width: ListView.view.width
            height: 48 * w
            color: index % 2 === 0 ? "#FF232634" : "#FF1B1E2A"

            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: (16 + 20 * tile.depth) * tile.w
                width: parent.width - x - 40 * tile.w

                Text {
                    width: parent.width
                    text: tile.title
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: "white"
                    font.pixelSize: 14 * UiDimens.sp
                }
                Text {
                    text: tile.subtitle
                    textFormat: Text.PlainText
                    color: "#FF8C8FA4"
                    font.pixelSize: 12 * UiDimens.sp
                }
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 16 * tile.w
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.isDirectory
                text: tile.isOpen ? "\u25be" : "\u25b8"
                color: "white"
                font.pixelSize: 16 * UiDimens.sp
            }
            MouseArea {
                anchors.fill: parent
                enabled: tile.isDirectory
                onClicked: tile.tiles.toggle(tile.index)
            }
        }
    }
}
