import QtQuick
import widgets

// One network or scanner row: its name in at most two lines on a translucent row.
Rectangle {
    id: row
    property string ssid
    // Long presses are offered only when asked for.
    property bool longPressable: false
    signal tapped()
    signal longPressed()

    radius: 6 * UiDimens.w
    color: area.pressed ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.08)

    Text {
        anchors.verticalCenter: parent.verticalCenter
        x: 12 * UiDimens.w
        width: parent.width - 24 * UiDimens.w
        text: row.ssid
        textFormat: Text.PlainText
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 14 * UiDimens.sp
    }
    // A mouse area rather than a tap handler: a dialog over the row keeps its taps, and a held
    // press that opened the menu is not also a tap.
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: row.tapped()
        onPressAndHold: (mouse) => {
            if (row.longPressable) row.longPressed()
            else mouse.accepted = false
        }
    }
}
