import QtQuick
import QtQuick.Layouts
import "../ThemeColor.js" as ThemeColor
import widgets

// The frame of a settings row: the label with an error after it, and under them one row of
// children 44 units high. Without a margin of its own a row keeps 20 units below it.
ColumnLayout {
    id: item

    property string label
    property color labelColor: ThemeColor.textSecondary
    property string errorText
    property real bottomMargin: 20 * UiDimens.w
    default property alias children: childRow.data

    Layout.fillHeight: false
    Layout.bottomMargin: bottomMargin
    spacing: 6 * UiDimens.w

    Row {
        spacing: 4 * UiDimens.w
        SettingLabel { text: item.label; color: item.labelColor }
        Text {
            objectName: "settingError"
            visible: item.errorText !== ""
            text: item.errorText
            textFormat: Text.PlainText
            color: "red"
            font.bold: true
            font.pixelSize: 13 * UiDimens.sp
        }
    }
    RowLayout {
        id: childRow
        Layout.fillWidth: true
        Layout.preferredHeight: 44 * UiDimens.w
        Layout.maximumHeight: 44 * UiDimens.w
        spacing: 8 * UiDimens.w
    }
}
