import QtQuick
import "../ThemeColor.js" as ThemeColor
import widgets

// A read-only settings row: the value in the hint colour.
SettingItem {
    id: row

    property string value

    SettingItemSubContainer {
        Text {
            objectName: "settingTextValue"
            anchors.left: parent.left
            anchors.leftMargin: 12 * UiDimens.w
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: row.value
            textFormat: Text.PlainText
            color: ThemeColor.textHint
            font.pixelSize: 14 * UiDimens.sp
        }
    }
}
