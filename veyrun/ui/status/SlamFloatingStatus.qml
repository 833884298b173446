import QtQuick
import QtQuick.Controls
import widgets

// The pill of photos still to save, over every page. It can be dragged; when dropped it
// snaps to the nearer side within the margins (the floating status decides where).
Item {
    id: floatingLayer
    objectName: "slamFloatingStatusLayer"

    // A SlamFloatingStatus and a RemainPhotoCountCubit.
    required property QtObject status
    required property QtObject remainPhotos

    readonly property real w: UiDimens.w

    Loader {
        id: loader
        objectName: "slamFloatingStatusLoader"
        // A new pill for each show.
        property int shownGeneration: floatingLayer.status.shown ? floatingLayer.status.generation : -1
        active: floatingLayer.status.shown
        onShownGenerationChanged: { active = false; active = floatingLayer.status.shown }
        sourceComponent: pillComponent
    }

    Component {
        id: pillComponent
        Item {
            id: resting
            objectName: "slamFloatingStatus"
            width: pill.width
            height: pill.height
            x: floatingLayer.status.isLeft ? floatingLayer.status.offsetX : floatingLayer.width - width - floatingLayer.status.offsetX
            y: floatingLayer.status.offsetY

            Component.onCompleted: floatingLayer.status.layout(floatingLayer.height, floatingLayer.w)

            Rectangle {
                id: pill
                objectName: "slamFloatingStatusPill"
                width: content.width + 24 * floatingLayer.w
                height: 48 * floatingLayer.w
                radius: 14 * floatingLayer.w
                color: "#14213D"
                border.color: Qt.rgba(1, 1, 1, 0.8)
                border.width: 1
                // While dragged the copy follows the pointer and the resting place stays empty.
                opacity: drag.active ? 0 : 1

                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 2 * floatingLayer.w
                    Item {
                        width: 24 * floatingLayer.w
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
                        text: floatingLayer.remainPhotos.count
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 14 * UiDimens.sp
                    }
                }

                HoverHandler { id: hover }
                ToolTip.visible: hover.hovered
                ToolTip.text: floatingLayer.status.tooltipText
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
                    text: floatingLayer.remainPhotos.count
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
                    const dropped = resting.mapToItem(floatingLayer, ghost.x, ghost.y)
                    ghost.x = 0
                    ghost.y = 0
                    floatingLayer.status.drop(dropped.x, dropped.y, pill.width, pill.height,
                                      floatingLayer.width, floatingLayer.height, floatingLayer.w)
                }
            }
        }
    }
}
