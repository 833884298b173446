import QtQuick

// One menu tile, 40 high; the selected one carries a 4 × 20 mark at its start.
Item {
    id: tile

    property bool selected: false
    signal tapped()

    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "white"
        opacity: tile.selected ? 0.12 : (touch.containsMouse ? 0.06 : 0)
    }

    Rectangle {
        objectName: "selectionMark"
        visible: tile.selected
        width: 4
        height: 20
        radius: 2
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        color: "white"
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
