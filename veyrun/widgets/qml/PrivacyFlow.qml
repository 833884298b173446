import QtQuick
import widgets as Widgets

// The consent summary as plain Text pieces in a Flow; link pieces are tappable.
Flow {
    id: flow

    property alias tokens: pieces.model
    signal linkTapped(string key)

    // Pieces in different fonts (Latin, CJK) share one baseline per row.
    readonly property real rowHeight: 22
    readonly property real textBaseline: 16

    Repeater {
        id: pieces

        delegate: Item {
            id: cell

            required property string piece
            required property bool isLink
            required property string key
            required property bool isBreak

            // A forced break is an empty piece as wide as the flow; a positioner
            // skips items of no height, so it keeps one pixel.
            width: isBreak ? flow.width : label.width
            height: isBreak ? 1 : Math.max(flow.rowHeight, label.y + label.height)

            Text {
                id: label
                visible: !cell.isBreak
                y: flow.textBaseline - baselineOffset
                width: Math.min(implicitWidth, flow.width)
                text: cell.piece
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: cell.isLink ? Widgets.AppTheme.primary : "#666666"
                font.pixelSize: 14
                font.underline: cell.isLink
            }

            MouseArea {
                anchors.fill: parent
                enabled: cell.isLink
                cursorShape: cell.isLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: flow.linkTapped(cell.key)
            }
        }
    }
}
