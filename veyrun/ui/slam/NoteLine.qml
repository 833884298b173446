import QtQuick

// One note of the count-down panels: a text with a bold (optionally coloured) part, each part
// shown as plain text.
Flow {
    id: line

    property string before
    property string marked
    property string after
    property color markedColor: "black"
    property int pixelSize: 13

    spacing: 0
    Text { text: line.before; textFormat: Text.PlainText; font.pixelSize: line.pixelSize }
    Text {
        objectName: "noteMarked"
        text: line.marked
        textFormat: Text.PlainText
        font.bold: true
        color: line.markedColor
        font.pixelSize: line.pixelSize
    }
    Text { text: line.after; textFormat: Text.PlainText; font.pixelSize: line.pixelSize }
}
