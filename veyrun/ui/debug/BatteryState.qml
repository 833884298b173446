import QtQuick
import ui.debug as Debug
import widgets

// The battery page ("/batteryState"): the second-generation battery view over a fixed record.
Rectangle {
    id: page

    property var routeArgument
    readonly property Debug.BatteryStateView view: Debug.DiagnosticsPages.batteryView(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "电池状态"
    }
    BatteryStateWidgetSorvik {
        objectName: "batteryView"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        controller: page.view
    }
}
