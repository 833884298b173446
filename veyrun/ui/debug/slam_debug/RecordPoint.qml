import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ".."
import ui.slam
import widgets

// The control-point page of the scanner current when it opened: the work page's controls,
// the live point table and the static count-down. Without a scanner only the app bar shows.
Rectangle {
    id: page

    property var routeArgument
    readonly property QtObject view: diagnosticsPages.recordPoint(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "控制点"
    }
    Loader {
        objectName: "recordPointBody"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        active: !!page.view && page.view.hasDevice
        sourceComponent: ColumnLayout {
            spacing: 12
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 100 * UiDimens.w
                Layout.preferredHeight: controls.implicitHeight
                SlamRecordPointControls {
                    id: controls
                    anchors.horizontalCenter: parent.horizontalCenter
                    controller: page.view.controls
                    wide: true
                }
            }
            RecordPointList {
                objectName: "recordPointTable"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 300
                Layout.fillHeight: true
                model: page.view.points.openTable()
            }
            ControlPointCountDown {
                Layout.alignment: Qt.AlignHCenter
                countDowns: page.view
            }
        }
    }
}
