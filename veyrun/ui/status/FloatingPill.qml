import QtQuick
import QtQuick.Controls
import widgets
import ui.status

// One shown pill of photos still to save, resting where the floating status places it over
// its layer; a drag moves a copy, and the drop snaps it to the nearer side.
Item {
    id: resting
    objectName: "slamFloatingStatus"

    // The layer it floats over, the pill's place and the count it shows.
    required property Item host
    required property FloatingStatus status
    required property RemainPhotoCountCubit remainPhotos
    readonly property real w: UiDimens.w

    width: pill.width
    height: pill.height
    x: resting.status.isLeft ? resting.status.offsetX : resting.host.width - width - resting.status.offsetX
    y: resting.status.offsetY

    Component.onCompleted: resting.status.layout(resting.host.height, resting.w)

    Rectangle {
        id: pill
        objectName: "slamFloatingStatusPill"
        width: content.width + 24 * resting.w
        height: 48 * resting.w
        radius: 14 * resting.w
        color: "#14213D"
        border.color: Qt.rgba(1, 1, 1, 0.8)
        border.width: 1
        // While dragged the copy follows the pointer and the resting place stays empty.
        opacity: drag.active ? 0 : 1

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 2 * resting.w
            Item {
                width: 24 * resting.w
                height: width
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    anchors.fill: parent
                    source: "images/file_transmit.svg"
                    sourceSize.width: 48
                    sourceSize.height: 48
                    opacity: 0.6
                }
                Image {
                    objectName: "slamFloatingStatusRing"
                    anchors.fill: parent
                    source: "images/file_transmit_loading.svg"
                    sourceSize.width: 48
                    sourceSize.height: 48
                    RotationAnimation on rotation {
                        from: 0
                        to: 360
                        duration: 3000
                        loops: Animation.Infinite
                    }
                }
            }
            Text {
                objectName: "slamFloatingStatusCount"
                anchors.verticalCenter: parent.verticalCenter
                text: resting.remainPhotos.count
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14 * UiDimens.sp
            }
        }

        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered
        ToolTip.text: resting.status.tooltipText
    }

    // The dragged copy.
    Rectangle {
        id: ghost
        objectName: "slamFloatingStatusGhost"
        visible: drag.active
        width: pill.width
        height: pill.height
        radius: pill.radius
        color: pill.color
        border.color: pill.border.color
        border.width: 1
        Text {
            anchors.centerIn: parent
            text: resting.remainPhotos.count
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14 * UiDimens.sp
        }
    }

    DragHandler {
        id: drag
        target: ghost
        onActiveChanged: {
            if (active) return
            const dropped = resting.mapToItem(resting.host, ghost.x, ghost.y)
            ghost.x = 0
            ghost.y = 0
            resting.status.drop(dropped.x, dropped.y, pill.width, pill.height,
                              resting.host.width, resting.host.height, resting.w)
        }
    }
}
