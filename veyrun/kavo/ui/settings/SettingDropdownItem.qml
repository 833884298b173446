import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../ThemeColor.js" as ThemeColor

// A drop-down row: shows `valueText` and offers `items` (each {"value", "text"}); a choice
// reports its value.
SettingItem {
    id: row

    property string valueText
    property var value
    property var items: []

    signal chosen(var value)

    SettingItemSubContainer {
        ComboBox {
            id: box
            objectName: "settingDropdown"
            anchors.fill: parent
            flat: true
            model: row.items
            textRole: "text"
            displayText: row.valueText
            onActivated: (index) => row.chosen(row.items[index].value)
            contentItem: Text {
                leftPadding: 12 * uiDimens.w
                verticalAlignment: Text.AlignVCenter
                text: box.displayText
                textFormat: Text.PlainText
                color: ThemeColor.textPrimary
                font.pixelSize: 14 * uiDimens.sp
                elide: Text.ElideRight
            }
            background: Item {}
        }
    }
}
