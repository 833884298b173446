import QtQuick
import widgets
import kavo.ui

// The point's photo thumbnail: the first photo with the count over it (the gallery on a tap),
// or a round camera button (the camera on a tap).
Item {
    id: thumbnail

    required property string pointId
    readonly property PointPhotoController controller: CoordPages.createPhotos(thumbnail, pointId)
    readonly property bool hasPhotos: controller.imageCount > 0

    width: 44 * UiDimens.w
    height: 44 * UiDimens.w

    Rectangle {
        objectName: "photoThumbnail"
        visible: thumbnail.hasPhotos
        anchors.fill: parent
        radius: 5 * UiDimens.w
        border.color: "white"
        border.width: 2 * UiDimens.w
        clip: true
        Image {
            anchors.fill: parent
            anchors.margins: 2 * UiDimens.w
            source: thumbnail.hasPhotos ? thumbnail.controller.images[0] : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.26)
            Text {
                objectName: "photoCount"
                anchors.centerIn: parent
                text: thumbnail.controller.imageCount
                color: "white"
                font.bold: true
                font.pixelSize: 14 * UiDimens.sp
            }
        }
    }
    Rectangle {
        objectName: "cameraButton"
        visible: !thumbnail.hasPhotos
        anchors.fill: parent
        radius: width / 2
        color: "white"
        border.color: "#DDDDDD"
        Image {
            anchors.fill: parent
            anchors.margins: 10 * UiDimens.w
            source: "camera.svg"
            sourceSize.width: width
            sourceSize.height: height
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: thumbnail.controller.openFromThumbnail()
    }
}
