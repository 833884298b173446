import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../ThemeColor.js" as ThemeColor
import widgets

// A drop-down row: shows `valueText` and offers `items` (each {"value", "text"}, and "add"
// true for an entry that adds, drawn with the add icon); a choice reports its value.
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
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                objectName: "settingDropdownEntry" + index
                width: ListView.view ? ListView.view.width : implicitWidth
                highlighted: box.highlightedIndex === index
                contentItem: RowLayout {
                    spacing: 6 * UiDimens.w
                    Text {
                        Layout.fillWidth: true
                        text: entry.modelData.text
                        textFormat: Text.PlainText
                        color: ThemeColor.textPrimary
                        font.pixelSize: 14 * UiDimens.sp
                        elide: Text.ElideRight
                    }
                    Image {
                        objectName: "settingDropdownAdd"
                        visible: entry.modelData.add === true
                        source: "../../assets/images/icon_add.svg"
                        sourceSize.width: 20 * UiDimens.w
                        sourceSize.height: 20 * UiDimens.w
                    }
                }
            }
            contentItem: Text {
                leftPadding: 12 * UiDimens.w
                verticalAlignment: Text.AlignVCenter
                text: box.displayText
                textFormat: Text.PlainText
                color: ThemeColor.textPrimary
                font.pixelSize: 14 * UiDimens.sp
                elide: Text.ElideRight
            }
            background: Item {}
        }
    }
}
