import QtQuick

// An outlined question mark in a circle, white, 24 × 24.
Rectangle {
    width: 24
    height: 24
    radius: 12
    color: "transparent"
    border.color: "white"
    border.width: 2

    Text {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 0.5
        text: "?"
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 15
        font.bold: true
    }
}
