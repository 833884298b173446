import QtQuick
import widgets as Widgets

// One token of the consent summary in a PrivacyFlow, whose children the tokens are.
Item {
    id: cell

    required property string piece
    required property bool isLink
    required property string key
    required property bool isBreak

    // Tokens in different fonts (Latin, CJK) share one baseline per row.
    readonly property real rowHeight: 22
    readonly property real textBaseline: 16
    readonly property real flowWidth: parent ? parent.width : 0

    signal tapped(string key)

    // A forced break is an empty piece as wide as the flow; a positioner
    // skips items of no height, so it keeps one pixel.
    width: isBreak ? flowWidth : label.width
    height: isBreak ? 1 : Math.max(rowHeight, label.y + label.height)

    Text {
        id: label
        visible: !cell.isBreak
        y: cell.textBaseline - baselineOffset
        width: Math.min(implicitWidth, cell.flowWidth)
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
        onClicked: cell.tapped(cell.key)
    }
}
