import QtQuick
import widgets

// The value side of a settings input row: the value, or the placeholder in the label style
// while it is empty, and a grey forward arrow when asked for.
Item {
    id: value

    property string text
    property string placeholder
    property bool showArrow: true

    width: parent ? parent.width : implicitWidth
    height: 45 * UiDimens.w

    Text {
        objectName: value.objectName + "_text"
        anchors.left: parent.left
        anchors.right: arrow.visible ? arrow.left : parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: value.text !== "" ? value.text : value.placeholder
        textFormat: Text.PlainText
        elide: Text.ElideRight
        // A text style map (color, fontSize): the value's, or the label's for the placeholder.
        readonly property var style: value.text !== "" ? AppStyles.commonValueStyle
                                                       : AppStyles.commonLabelStyle
        color: style.color
        font.pixelSize: style.fontSize
    }
    ReadingArrow {
        id: arrow
        objectName: value.objectName + "_arrow"
        visible: value.showArrow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 12 * UiDimens.w
        height: width
        opacity: 0.5
        forward: true
        source: Qt.resolvedUrl("images/icon_arrow.svg")
    }
}
