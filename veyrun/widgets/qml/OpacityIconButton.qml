import QtQuick

// An image in a square box, drawn at 60 % opacity while pressed.
Item {
    id: button

    property real size: 24
    default property alias image: box.data

    signal tap()

    width: size
    height: size

    Item {
        id: box
        anchors.fill: parent
        opacity: tapArea.pressed ? 0.6 : 1
    }

    MouseArea {
        id: tapArea
        anchors.fill: parent
        onClicked: button.tap()
    }
}
