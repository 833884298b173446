import QtQuick
import widgets

// The value at the end of a settings row.
Text {
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignRight
    elide: Text.ElideRight
    color: "white"
    font.pixelSize: AppStyles.standardFontSize
}
