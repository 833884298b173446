import QtQuick

// The value at the end of a settings row.
Text {
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignRight
    elide: Text.ElideRight
    color: "white"
    font.pixelSize: appStyles.standardFontSize
}
