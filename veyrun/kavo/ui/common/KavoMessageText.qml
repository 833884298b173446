import QtQuick
import widgets

// A message dialog's content that is only a text.
Text {
    objectName: "kavoDialogText"
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font.pixelSize: 15 * UiDimens.sp
    color: "#666666"
}
