import QtQuick

// The page under the screen a test leaves: it counts the taps that reach it.
Rectangle {
    id: below
    objectName: "pageBelow"

    property int taps: 0

    color: "white"

    MouseArea {
        anchors.fill: parent
        onClicked: below.taps += 1
    }
}
