import QtQuick
import QtQuick.Controls

// The dialogs' outlined button: at least 125 × 35, text and 1 px border in `tone`.
AbstractButton {
    id: button

    property color tone: "#999999"

    implicitWidth: Math.max(125, label.implicitWidth + 32)
    implicitHeight: 35

    background: Rectangle {
        radius: 18
        border.width: 1
        border.color: button.tone
        color: button.down ? Qt.rgba(button.tone.r, button.tone.g, button.tone.b, 0.12) : "transparent"
    }

    contentItem: Text {
        id: label
        text: button.text
        textFormat: Text.PlainText
        color: button.tone
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
