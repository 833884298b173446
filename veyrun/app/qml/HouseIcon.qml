import QtQuick
import QtQuick.Shapes

// A rounded house, white, 24 × 24.
Shape {
    antialiasing: true
    width: 24
    height: 24

    ShapePath {
        fillColor: "white"
        strokeColor: "white"
        strokeWidth: 1.5
        joinStyle: ShapePath.RoundJoin
        fillRule: ShapePath.OddEvenFill
        startX: 12; startY: 3.5
        PathLine { x: 21; y: 11.5 }
        PathLine { x: 18.5; y: 11.5 }
        PathLine { x: 18.5; y: 20 }
        PathLine { x: 14; y: 20 }
        PathLine { x: 14; y: 14.5 }
        PathLine { x: 10; y: 14.5 }
        PathLine { x: 10; y: 20 }
        PathLine { x: 5.5; y: 20 }
        PathLine { x: 5.5; y: 11.5 }
        PathLine { x: 3; y: 11.5 }
        PathLine { x: 12; y: 3.5 }
    }
}
