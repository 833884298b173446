import QtQuick

// One right-aligned line of a project card.
Text {
    width: parent ? parent.width : implicitWidth
    horizontalAlignment: Text.AlignRight
    textFormat: Text.PlainText
    elide: Text.ElideLeft
    color: "#80FFFFFF"
    font.pixelSize: (uiDimens.isPhone ? 13 : 14) * uiDimens.sp
    lineHeight: uiDimens.isPhone ? 1.8 : 1.0
}
