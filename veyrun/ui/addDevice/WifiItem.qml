import QtQuick

// One network or scanner row: its name in at most two lines on a translucent row.
Rectangle {
    id: row
    property string ssid
    // Long presses are offered only when asked for.
    property bool longPressable: false
    signal tapped()
    signal longPressed()

    radius: 6 * uiDimens.w
    color: tap.pressed ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.08)

    Text {
        anchors.verticalCenter: parent.verticalCenter
        x: 12 * uiDimens.w
        width: parent.width - 24 * uiDimens.w
        text: row.ssid
        textFormat: Text.PlainText
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 14 * uiDimens.sp
    }
    TapHandler {
        id: tap
        onTapped: row.tapped()
        onLongPressed: if (row.longPressable) row.longPressed()
    }
}
