import QtQuick
import QtQuick.Shapes

// Turns its child once every 1200 ms, endlessly; without a child it turns the
// standard refresh icon, drawn in `color`.
Item {
    id: spinner

    property color color: "black"
    default property alias child: holder.data

    readonly property bool hasChild: holder.children.length > 0

    implicitWidth: hasChild ? holder.childrenRect.width : 24
    implicitHeight: hasChild ? holder.childrenRect.height : 24

    Item {
        id: turning
        objectName: "rotationTurning"
        anchors.fill: parent

        Item {
            id: holder
            anchors.fill: parent
        }

        Shape {
            objectName: "refreshIcon"
            visible: !spinner.hasChild
            anchors.centerIn: parent
            width: 24
            height: 24

            ShapePath {
                strokeColor: spinner.color
                strokeWidth: 2.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 12; centerY: 12; radiusX: 8; radiusY: 8; startAngle: -60; sweepAngle: 300 }
            }
            ShapePath {
                strokeColor: "transparent"
                fillColor: spinner.color
                startX: 16; startY: 1.5
                PathLine { x: 22; y: 5.5 }
                PathLine { x: 15; y: 9.5 }
                PathLine { x: 16; y: 1.5 }
            }
        }

        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            // A hidden spinner costs nothing; it turns again once shown.
            running: spinner.visible
        }
    }
}
