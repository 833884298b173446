import QtQuick
import QtQuick.Controls

// The outlined button of the work page's dialog pages: a white border one unit wide and white
// text.
Button {
    id: button

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        objectName: "outline"
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: "white"
    }
}
