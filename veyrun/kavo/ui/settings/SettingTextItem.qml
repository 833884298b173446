import QtQuick
import "../ThemeColor.js" as ThemeColor

// A read-only settings row: the value in the hint colour.
SettingItem {
    id: row

    property string value

    SettingItemSubContainer {
        Text {
            objectName: "settingTextValue"
            anchors.left: parent.left
            anchors.leftMargin: 12 * uiDimens.w
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: row.value
            textFormat: Text.PlainText
            color: ThemeColor.textHint
            font.pixelSize: 14 * uiDimens.sp
        }
    }
}
