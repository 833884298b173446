import QtQuick
import QtQuick.Shapes

// A rounded gear, white, 24 × 24.
Item {
    id: gear
    width: 24
    height: 24

    Repeater {
        model: 8
        Rectangle {
            id: tooth
            required property int index
            x: parent.width / 2 - width / 2
            y: 1.5
            width: 4.5
            height: 6
            radius: 1.2
            color: "white"
            transform: Rotation {
                origin.x: 2.25
                origin.y: 10.5
                angle: tooth.index * 45
            }
        }
    }

    Shape {
        anchors.fill: parent

        ShapePath {
            fillColor: "white"
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            PathAngleArc { centerX: 12; centerY: 12; radiusX: 7.5; radiusY: 7.5; startAngle: 0; sweepAngle: 360 }
            PathMove { x: 15; y: 12 }
            PathAngleArc { centerX: 12; centerY: 12; radiusX: 3; radiusY: 3; startAngle: 0; sweepAngle: 360 }
        }
    }
}
