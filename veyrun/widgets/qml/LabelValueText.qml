import QtQuick
import widgets as Widgets

// A settings row of a label and its value, 24 h high; the value reads "-"
// when there is none. `isFull` makes it 0.9 of the screen width, otherwise its
// width is free.
Row {
    id: row

    property string label
    property var value
    property bool isFull: false

    readonly property real w: Widgets.UiDimens.w

    width: isFull ? Widgets.UiDimens.screenWidth * 0.9 : implicitWidth
    height: 24 * Widgets.UiDimens.h
    spacing: 10 * w

    Text {
        objectName: "labelValueLabel"
        width: 80 * row.w
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#FF8C8FA4"
        font.pixelSize: 12 * Widgets.UiDimens.sp
    }
    Text {
        objectName: "labelValueValue"
        anchors.verticalCenter: parent.verticalCenter
        text: Widgets.AppStyles.labelValueText(row.value)
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 12 * Widgets.UiDimens.sp
    }
}
