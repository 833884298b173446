import QtQuick
import QtQuick.Shapes

// The Bluetooth rune, drawn; crossed out while switched off.
Item {
    id: icon
    property real size: 24
    property color lineColor: "white"
    property bool off: false

    width: size
    height: size

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: icon.lineColor
            strokeWidth: Math.max(1.5, icon.size / 12)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: icon.size * 0.28; startY: icon.size * 0.3
            PathLine { x: icon.size * 0.72; y: icon.size * 0.7 }
            PathLine { x: icon.size * 0.5; y: icon.size * 0.9 }
            PathLine { x: icon.size * 0.5; y: icon.size * 0.1 }
            PathLine { x: icon.size * 0.72; y: icon.size * 0.3 }
            PathLine { x: icon.size * 0.28; y: icon.size * 0.7 }
        }
        ShapePath {
            strokeColor: icon.off ? icon.lineColor : "transparent"
            strokeWidth: Math.max(1.5, icon.size / 12)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: icon.size * 0.15; startY: icon.size * 0.15
            PathLine { x: icon.size * 0.85; y: icon.size * 0.85 }
        }
    }
}
