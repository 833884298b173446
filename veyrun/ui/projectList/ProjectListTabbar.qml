import QtQuick
import widgets

// The three counted tabs; the screen's controller decides what a tap does.
Item {
    id: bar

    property var controller
    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    height: 78 * w

    Image {
        anchors.fill: parent
        source: bar.phone ? "images/project_list_stat_bg_odm.png" : "images/project_list_stat_bg_pad_odm.png"
        fillMode: Image.Stretch
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: 3
            ProjectListTabItem {
                objectName: "projectTab" + index
                width: bar.width / 3
                height: bar.height
                count: bar.controller.tabCounts[index]
                label: bar.controller.tabLabels[index]
                selected: bar.controller.tabIndex === index
                onTapped: bar.controller.tapTab(index)
            }
        }
    }
}
