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
        // A button's size, not a tag's, where the owner gives none.
        implicitWidth: 120
        implicitHeight: 40
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: "white"
    }
}
