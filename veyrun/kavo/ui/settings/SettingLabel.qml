import QtQuick
import "../ThemeColor.js" as ThemeColor
import widgets

// The label of a settings row; a row's own colour or size replaces the usual ones.
Text {
    textFormat: Text.PlainText
    color: ThemeColor.textSecondary
    font.pixelSize: 13 * UiDimens.sp
}
