import QtQuick
import QtQuick.Controls
import ui.slam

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
            Repeater {
                model: 2
                Canvas {
                    anchors.centerIn: parent
                    width: parent.width * (index === 0 ? 0.5 : 0.36)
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
                        running: button.loading
                        loops: Animation.Infinite
                        from: index === 0 ? 0 : 360
                        to: index === 0 ? 360 : 0
                        duration: 1200
                    }
                }
            }
        }
    }
}
