import QtQuick
import QtQuick.Controls

// The round test-shot button; a spinner on a dark disc, without taps, while a shot runs.
AbstractButton {
    id: button
    objectName: "captureShotButton"

    property bool loading: false
    property real diameter: 168

    width: diameter
    height: diameter
    padding: 0
    enabled: !loading

    // One arc of the spinner, a share of the disc wide, turning one way.
    component Arc: Canvas {
        id: arc
        property real share: 0.5
        property bool clockwise: true
        property bool running: false
        anchors.centerIn: parent
        width: parent.width * share
        height: width
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = "white"
            ctx.lineWidth = 4
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 3, 0, Math.PI * 1.2)
            ctx.stroke()
        }
        RotationAnimation on rotation {
            running: arc.running
            loops: Animation.Infinite
            from: arc.clockwise ? 0 : 360
            to: arc.clockwise ? 360 : 0
            duration: 1200
        }
    }

    contentItem: Item {
        Image {
            objectName: "captureShotPicture"
            anchors.fill: parent
            visible: !button.loading
            source: "images/capture.png"
            fillMode: Image.PreserveAspectFit
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Qt.rgba(1, 1, 1, 0.15)
                visible: button.down
            }
        }
        Rectangle {
            objectName: "captureShotSpinner"
            anchors.fill: parent
            visible: button.loading
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.6)
            // Two arcs turning against each other.
            Arc { share: 0.5; clockwise: true; running: button.loading }
            Arc { share: 0.36; clockwise: false; running: button.loading }
        }
    }
}
