import QtQuick
import ui.debug

// The control-point page of the scanner current when it opened: the work page's controls,
// the live point table and the static count-down. Without a scanner only the app bar shows.
Rectangle {
    id: page

    property var routeArgument
    readonly property RecordPointPage view: DiagnosticsPages.recordPoint(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "控制点"
    }
    // The body takes the page's view when it is made, as its count-down starts then.
    Loader {
        id: body
        objectName: "recordPointBody"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        active: !!page.view && page.view.hasDevice
        Component.onCompleted: setSource("RecordPointBody.qml", { view: page.view })
    }
}
