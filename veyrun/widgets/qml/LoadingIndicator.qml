import QtQuick
import QtQuick.Shapes

// A black refresh icon turning once every 1200 ms.
Item {
    id: indicator

    property color color: "black"

    implicitWidth: 32
    implicitHeight: 32

    Shape {
        id: icon
        anchors.centerIn: parent
        width: 24
        height: 24

        ShapePath {
            strokeColor: indicator.color
            strokeWidth: 2.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: 12; centerY: 12; radiusX: 8; radiusY: 8; startAngle: -60; sweepAngle: 300 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: indicator.color
            startX: 16; startY: 1.5
            PathLine { x: 22; y: 5.5 }
            PathLine { x: 15; y: 9.5 }
            PathLine { x: 16; y: 1.5 }
        }

        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: indicator.visible
        }
    }
}
