import QtQuick
import QtQuick.Controls
import ui.debug

// The point-cloud transfer page of the scanner current when it opened.
Rectangle {
    id: page

    property var routeArgument
    readonly property CloudPointController view: DiagnosticsPages.cloudPoint(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "点云传输"
    }
    Flow {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 520)
        spacing: 20
        Button { objectName: "transferOpen"; text: "打开点云传输"; onClicked: page.view.open() }
        Button { objectName: "transferClose"; text: "关闭点云传输"; onClicked: page.view.close() }
        Button {
            objectName: "transferStatus"
            text: page.view ? page.view.statusText : ""
        }
    }
}
