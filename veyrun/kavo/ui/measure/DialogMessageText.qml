import QtQuick
import "../ThemeColor.js" as ThemeColor
import widgets

// The plain-text content of a module message dialog.
Text {
    objectName: "dialogMessageText"
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    color: ThemeColor.textPrimary
    font.pixelSize: 14 * UiDimens.sp
}
