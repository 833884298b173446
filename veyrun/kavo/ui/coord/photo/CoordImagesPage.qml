import QtQuick
import QtQuick.Controls
import Kavo.L10n as Kavo
import Veyrun.L10n as App
import kavo.ui
import widgets

// The point's photos: "2/5" in a clear header, one photo per page (zoom 0.5 to 4.1), and
// "Take" and "Delete".
Rectangle {
    id: page

    property string pointId
    readonly property PointPhotoController controller: CoordPages.createPhotos(page, pointId)

    color: "white"

    Item {
        id: header
        width: parent.width
        height: 44 * UiDimens.w
        ToolButton {
            objectName: "galleryBack"
            width: 44 * UiDimens.w
            height: 44 * UiDimens.w
            onClicked: Navigator.pop()
            contentItem: ReadingArrow { color: "#0E072B" }
            background: Item {}
        }
        Text {
            objectName: "galleryTitle"
            anchors.centerIn: parent
            text: page.controller.title
            textFormat: Text.PlainText
            font.pixelSize: 16 * UiDimens.sp
        }
    }

    ListView {
        id: gallery
        objectName: "gallery"
        anchors.top: header.bottom
        anchors.bottom: bar.top
        anchors.bottomMargin: 10 * UiDimens.w
        width: parent.width
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        model: page.controller.images
        currentIndex: Math.max(0, page.controller.currentIndex)
        // Only a turn by the user tells the controller; a new list only follows it.
        onMovementEnded: page.controller.pageChanged(currentIndex)
        delegate: Flickable {
            id: item
            required property url modelData
            width: ListView.view ? ListView.view.width : 0
            height: ListView.view ? ListView.view.height : 0
            contentWidth: width * image.scale
            contentHeight: height * image.scale
            clip: true
            Image {
                id: image
                width: item.width
                height: item.height
                source: item.modelData
                fillMode: Image.PreserveAspectFit
                transformOrigin: Item.TopLeft
            }
            PinchHandler {
                target: image
                minimumScale: 0.5
                maximumScale: 4.1
                minimumRotation: 0
                maximumRotation: 0
            }
            WheelHandler {
                target: image
                property: "scale"
                // Half the fitted size up to 4.1 times.
                onWheel: (event) => image.scale = Math.max(0.5, Math.min(4.1, image.scale * (event.angleDelta.y > 0 ? 1.25 : 0.8)))
            }
        }
    }

    Row {
        id: bar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 50 * UiDimens.w
        Repeater {
            model: [
                { name: "takeButton", label: Kavo.S.takePhoto, glyph: "\u25c9", on: true },
                { name: "deleteButton", label: App.S.delete, glyph: "\u2716", on: false }
            ]
            delegate: Column {
                id: action
                required property var modelData
                required property int index
                readonly property bool active: index === 0 || page.controller.canDelete
                objectName: modelData.name
                spacing: 4 * UiDimens.w
                Rectangle {
                    width: 55 * UiDimens.w
                    height: 55 * UiDimens.w
                    radius: width / 2
                    color: "white"
                    border.color: "#EEEEEE"
                    Text {
                        anchors.centerIn: parent
                        text: action.modelData.glyph
                        color: action.active ? "#859FFC" : "#C9D8FF"
                        font.pixelSize: 22 * UiDimens.sp
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: action.active
                        onClicked: action.index === 0 ? page.controller.openCamera() : page.controller.removeCurrent()
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: action.modelData.label
                    textFormat: Text.PlainText
                    color: "grey"
                    font.pixelSize: 10 * UiDimens.sp
                }
            }
        }
    }
}
