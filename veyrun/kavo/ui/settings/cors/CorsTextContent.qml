import QtQuick
import "../../ThemeColor.js" as ThemeColor
import widgets

// A plain-text dialog content.
Text {
    objectName: "corsDialogText"
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    color: ThemeColor.textSecondary
    font.pixelSize: 14 * UiDimens.sp
}
