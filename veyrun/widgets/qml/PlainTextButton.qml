import QtQuick
import QtQuick.Controls

// A flat text button of the standard dialog.
AbstractButton {
    id: button

    property color tone: "#3F67FF"

    implicitWidth: Math.max(88, implicitContentWidth + 24)
    implicitHeight: 40

    background: Rectangle {
        radius: 4
        color: button.down ? Qt.rgba(button.tone.r, button.tone.g, button.tone.b, 0.12) : "transparent"
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: button.tone
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
