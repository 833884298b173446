import QtQuick
import QtQuick.Layouts
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// A settings row of tabs: the tab at `selectedIndex` white on blue (a tap on it does nothing),
// every other one a tappable text in `tabColor` that reports its index through `select`.
ColumnLayout {
    id: row

    property string label
    property color labelColor: ThemeColor.textSecondary
    property var tabs: []
    property int selectedIndex: -1
    property color tabColor: "#808080"

    signal select(int index)

    Layout.fillHeight: false
    spacing: 4 * UiDimens.w

    Text { text: row.label; textFormat: Text.PlainText; color: row.labelColor; font.pixelSize: 13 * UiDimens.sp }
    Row {
        Layout.preferredHeight: 44 * UiDimens.w
        spacing: 6 * UiDimens.w
        Repeater {
            model: row.tabs
            InkWellButton {
                id: tab
                required property string modelData
                required property int index
                // A repeater's tabs sit in the repeater's parent, the row of tabs in this item.
                readonly property SettingTabSelectItem owner:
                    parent ? parent.parent as SettingTabSelectItem : null
                readonly property bool selected: owner !== null && index === owner.selectedIndex
                objectName: "tab_" + modelData
                width: tabText.implicitWidth + 24 * UiDimens.w
                height: 36 * UiDimens.w
                enabled: !selected
                onTapped: tab.owner.select(tab.index)
                Rectangle {
                    objectName: "tabBox"
                    width: tab.width
                    height: tab.height
                    radius: 6 * UiDimens.w
                    color: tab.selected ? ThemeColor.primary : "transparent"
                    Text {
                        id: tabText
                        anchors.centerIn: parent
                        text: tab.modelData
                        textFormat: Text.PlainText
                        color: tab.selected ? "white" : (tab.owner ? tab.owner.tabColor : "#808080")
                        font.pixelSize: 14 * UiDimens.sp
                    }
                }
            }
        }
    }
}
