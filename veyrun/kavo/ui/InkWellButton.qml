import QtQuick

// The module's tappable wrapper: a child with an ink highlight while pressed, corners of
// `radius` (6 by default).
Item {
    id: ink

    property real radius: 6
    default property alias child: holder.data

    signal tapped()
    signal longPressed()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item { id: holder; anchors.fill: parent }
    Rectangle {
        anchors.fill: parent
        radius: ink.radius
        color: "black"
        opacity: area.pressed ? 0.08 : 0
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: ink.tapped()
        onPressAndHold: ink.longPressed()
    }
}
