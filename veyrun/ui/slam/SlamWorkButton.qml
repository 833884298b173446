import QtQuick
import QtQuick.Controls
import Veyrun.L10n

// The round start/stop button of the working view with its label below: blue with a play sign
// to start, red with a stop sign to end.
Column {
    id: button

    property bool isWorking: false
    property real size: 60
    property real fontSize: 12

    signal start()
    signal stop()

    spacing: 5

    AbstractButton {
        id: round
        objectName: button.isWorking ? "endWorkButton" : "startWorkButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: button.size
        height: button.size
        onClicked: button.isWorking ? button.stop() : button.start()
        background: Rectangle {
            radius: width / 2
            color: button.isWorking ? "red" : "#3F67FF"
            opacity: round.down ? 0.8 : 1
        }
        contentItem: Item {
            // A triangle to play, a square to stop, 0.6 of the button.
            Canvas {
                anchors.centerIn: parent
                width: button.size * 0.6
                height: width
                property bool stopSign: button.isWorking
                onStopSignChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.fillStyle = "white"
                    if (stopSign) {
                        const side = width * 0.5
                        ctx.fillRect((width - side) / 2, (height - side) / 2, side, side)
                    } else {
                        ctx.beginPath()
                        ctx.moveTo(width * 0.32, height * 0.2)
                        ctx.lineTo(width * 0.82, height * 0.5)
                        ctx.lineTo(width * 0.32, height * 0.8)
                        ctx.closePath()
                        ctx.fill()
                    }
                }
            }
        }
    }
    Text {
        objectName: "workButtonLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        text: button.isWorking ? S.deviceControlTestEndWork : S.deviceControlTestStartWork
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: button.fontSize
    }
}
