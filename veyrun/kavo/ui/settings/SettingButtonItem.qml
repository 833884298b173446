import QtQuick
import kavo.ui
import widgets
import "../ThemeColor.js" as ThemeColor

// A full-width navigation row 50 units high: the title, an arrow at the right, a thin
// divider under it.
InkWellButton {
    id: row

    property string title
    // What stands at the right end; the arrow by default.
    property Component accessory: arrowComponent

    radius: 0
    implicitHeight: 50 * UiDimens.w

    Item {
        width: row.width
        height: row.height
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16 * UiDimens.w
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            color: ThemeColor.textPrimary
            font.pixelSize: 14 * UiDimens.sp
        }
        Loader {
            anchors.right: parent.right
            anchors.rightMargin: 16 * UiDimens.w
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.accessory
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: ThemeColor.inputBackground
        }
    }

    Component {
        id: arrowComponent
        ReadingArrow {
            width: 16 * UiDimens.w
            height: 16 * UiDimens.w
            forward: true
            source: Qt.resolvedUrl("../../assets/images/icon_select_right.svg")
        }
    }
}
