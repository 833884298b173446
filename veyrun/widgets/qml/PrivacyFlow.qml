import QtQuick

// The consent summary as plain Text pieces in a Flow; link pieces are tappable.
Flow {
    id: flow

    property alias tokens: pieces.model
    signal linkTapped(string key)

    Repeater {
        id: pieces

        delegate: Text {
            required property string piece
            required property bool isLink
            required property string key
            required property bool isBreak

            // A forced break is an empty piece as wide as the flow; a positioner
            // skips items of no height, so it keeps one pixel.
            width: isBreak ? flow.width : Math.min(implicitWidth, flow.width)
            height: isBreak ? 1 : implicitHeight
            text: piece
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            color: isLink ? appTheme.primary : "#666666"
            font.pixelSize: 14
            font.underline: isLink

            MouseArea {
                anchors.fill: parent
                enabled: parent.isLink
                cursorShape: parent.isLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: flow.linkTapped(parent.key)
            }
        }
    }
}
