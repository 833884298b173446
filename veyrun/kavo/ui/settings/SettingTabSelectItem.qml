import QtQuick
import QtQuick.Layouts
import ".."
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
                readonly property bool selected: index === row.selectedIndex
                objectName: "tab_" + modelData
                width: tabText.implicitWidth + 24 * UiDimens.w
                height: 36 * UiDimens.w
                enabled: !selected
                onTapped: row.select(index)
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
                        color: tab.selected ? "white" : row.tabColor
                        font.pixelSize: 14 * UiDimens.sp
                    }
                }
            }
        }
    }
}
