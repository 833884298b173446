import QtQuick
import QtQuick.Shapes

// The arrow of every back control and of every row that leads on. Back leads to where reading
// starts, on to where it goes: in a left-to-right layout a back arrow points left and a
// forward one right, and where the layout runs right to left each points the other way. It
// shows `source`, a picture drawn for left-to-right reading, or else a drawn chevron in
// `color`.
Item {
    id: arrow

    // Resolved here: give it as Qt.resolvedUrl("...") from the file that names it.
    property url source
    // A forward arrow; a back arrow otherwise.
    property bool forward: false
    property color color: "white"
    // The chevron's stroke, as a share of the arrow's size.
    property real stroke: 0.1
    // True while the layout runs right to left and the picture is shown mirrored.
    readonly property bool mirrored: LayoutMirroring.enabled

    implicitWidth: 24
    implicitHeight: 24

    transform: Scale {
        origin.x: arrow.width / 2
        xScale: arrow.mirrored ? -1 : 1
    }

    Image {
        anchors.fill: parent
        visible: String(arrow.source) !== ""
        source: arrow.source
        sourceSize.width: Math.round(Math.max(1, arrow.width) * 2)
        sourceSize.height: Math.round(Math.max(1, arrow.height) * 2)
        fillMode: Image.PreserveAspectFit
    }

    Shape {
        anchors.fill: parent
        visible: String(arrow.source) === ""
        ShapePath {
            id: chevron
            // Pointing left: the tip at 0.32 of the width, the open end at 0.62; pointing
            // right, the same seen in a mirror.
            readonly property real tipX: arrow.forward ? 0.68 : 0.32
            readonly property real endX: arrow.forward ? 0.38 : 0.62
            strokeColor: arrow.color
            strokeWidth: Math.max(1, Math.min(arrow.width, arrow.height) * arrow.stroke)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: arrow.width * chevron.endX; startY: arrow.height * 0.2
            PathLine { x: arrow.width * chevron.tipX; y: arrow.height * 0.5 }
            PathLine { x: arrow.width * chevron.endX; y: arrow.height * 0.8 }
        }
    }
}
