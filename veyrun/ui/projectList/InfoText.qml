import QtQuick
import widgets

// One right-aligned line of a project card.
Text {
    width: parent ? parent.width : implicitWidth
    horizontalAlignment: Text.AlignRight
    textFormat: Text.PlainText
    elide: Text.ElideLeft
    color: "#80FFFFFF"
    font.pixelSize: (UiDimens.isPhone ? 13 : 14) * UiDimens.sp
    lineHeight: UiDimens.isPhone ? 1.8 : 1.0
}
