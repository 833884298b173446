import QtQuick
import QtQuick.Controls
import widgets

// One entry of the diagnostics entry page: a flat full-width button, the label at the left in
// white at 60 % opacity, a small grey forward arrow at the right.
AbstractButton {
    id: entry

    property string label

    implicitHeight: 16 * 2 + 22
    padding: 16

    background: Rectangle { color: entry.pressed ? "#2a3160" : "#1c2350" }
    contentItem: Item {
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: entry.label
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 16 * UiDimens.sp
        }
        ReadingArrow {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            forward: true
            color: "grey"
        }
    }
}
