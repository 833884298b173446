import QtQuick
import QtQuick.Controls
import QtMultimedia
import widgets
import kavo.ui

// The camera: the live view, a close button and the shutter. The page stays open for
// several shots; each one is confirmed in a dialog before it is saved.
Rectangle {
    id: page

    property string pointId
    property bool fromThumbnail: false
    readonly property CameraController camera: CoordPages.createCamera(page)
    readonly property PointPhotoController photos: CoordPages.createPhotos(page, pointId)

    color: "black"

    Component.onCompleted: {
        if (!camera) {
            Qt.callLater(Navigator.pop)
            return
        }
        camera.setVideoOutput(preview)
        camera.initialise()
    }

    Connections {
        target: page.camera
        function onCloseRequested() { Qt.callLater(Navigator.pop) }
        function onPhotoCaptured(path) { page.photos.confirmCapture(path) }
    }

    VideoOutput {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        visible: page.camera && page.camera.ready
        fillMode: VideoOutput.PreserveAspectCrop
    }

    ToolButton {
        objectName: "cameraClose"
        x: 10 * UiDimens.w
        y: 10 * UiDimens.w
        width: 44 * UiDimens.w
        height: 44 * UiDimens.w
        onClicked: page.photos.leaveCamera(page.fromThumbnail)
        contentItem: Text {
            text: "\u2715"
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 22 * UiDimens.sp
        }
        background: Item {}
    }

    Rectangle {
        objectName: "shutter"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.height * 0.05
        width: 72 * UiDimens.w
        height: width
        radius: width / 2
        color: "transparent"
        border.color: "white"
        border.width: 4 * UiDimens.w
        Rectangle {
            anchors.centerIn: parent
            width: parent.width - 14 * UiDimens.w
            height: width
            radius: width / 2
            color: shutterArea.pressed ? "#DDDDDD" : "white"
        }
        MouseArea {
            id: shutterArea
            anchors.fill: parent
            onClicked: page.camera.takePicture()
        }
    }

    Rectangle {
        objectName: "cameraMessageBar"
        visible: page.camera && page.camera.messageBar !== ""
        anchors.bottom: parent.bottom
        width: parent.width
        height: 40 * UiDimens.w
        color: "#323232"
        Text {
            anchors.fill: parent
            anchors.leftMargin: 16 * UiDimens.w
            verticalAlignment: Text.AlignVCenter
            text: page.camera ? page.camera.messageBar : ""
            textFormat: Text.PlainText
            color: "white"
        }
    }
}
