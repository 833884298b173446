import QtQuick
import ui.projectList
import widgets

// The three counted tabs; the screen's controller decides what a tap does.
Item {
    id: bar

    property ProjectListController controller: null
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
        ProjectListTabItem {
            objectName: "projectTab0"
            width: bar.width / 3
            height: bar.height
            count: bar.controller.tabCounts[0]
            label: bar.controller.tabLabels[0]
            selected: bar.controller.tabIndex === 0
            onTapped: bar.controller.tapTab(0)
        }
        ProjectListTabItem {
            objectName: "projectTab1"
            width: bar.width / 3
            height: bar.height
            count: bar.controller.tabCounts[1]
            label: bar.controller.tabLabels[1]
            selected: bar.controller.tabIndex === 1
            onTapped: bar.controller.tapTab(1)
        }
        ProjectListTabItem {
            objectName: "projectTab2"
            width: bar.width / 3
            height: bar.height
            count: bar.controller.tabCounts[2]
            label: bar.controller.tabLabels[2]
            selected: bar.controller.tabIndex === 2
            onTapped: bar.controller.tapTab(2)
        }
    }
}
