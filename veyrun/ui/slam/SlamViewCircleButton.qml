import QtQuick
import QtQuick.Controls

// A square toggle with slightly rounded corners: bright blue while selected, black at 35 %
// otherwise, shrinking a little while pressed.
AbstractButton {
    id: button

    property bool isSelected: false
    property url source

    implicitWidth: 48
    implicitHeight: 48

    background: Rectangle {
        objectName: "circleButtonFill"
        radius: 6
        color: button.isSelected ? "#277EFF" : Qt.rgba(0, 0, 0, 0.35)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
        scale: button.down ? 0.92 : 1.0
        Behavior on scale { NumberAnimation { duration: 200 } }
    }
    contentItem: Image {
        source: button.source
        sourceSize.width: 28
        sourceSize.height: 28
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignVCenter
    }
}
