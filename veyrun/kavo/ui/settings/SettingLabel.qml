import QtQuick
import "../ThemeColor.js" as ThemeColor

// The label of a settings row; a row's own colour or size replaces the usual ones.
Text {
    textFormat: Text.PlainText
    color: ThemeColor.textSecondary
    font.pixelSize: 13 * uiDimens.sp
}
