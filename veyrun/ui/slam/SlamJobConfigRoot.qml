import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import ui.slam

// The job configuration's root page: the real-time orientation switch and the projection
// button for scanners with RTK, and "Confirm" at the bottom.
ControlPointPage {
    id: page

    required property SlamJobConfigController controller
    signal openRoute(string route)

    title: S.slamProjectConfiguration
    backAction: function() { page.controller.dismiss() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            visible: page.controller.isSupportRtk
            Label {
                Layout.fillWidth: true
                text: S.slamSettingsRealTimeRTK
                textFormat: Text.PlainText
                color: "white"
            }
            Switch {
                objectName: "orientationSwitch"
                checked: page.controller.realtimeOrientation
                onToggled: page.controller.realtimeOrientation = checked
            }
        }
        Button {
            id: projectionButton
            objectName: "projectionButton"
            Layout.fillWidth: true
            visible: page.controller.isSupportRtk
            enabled: page.controller.realtimeOrientation
            text: page.controller.projectionButtonText
            onClicked: page.openRoute("/jobConfig/rtk")
            contentItem: Text {
                text: projectionButton.text
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                radius: 6
                color: projectionButton.enabled ? "#3F67FF" : "#2C2C2E"
            }
        }
        Label {
            objectName: "orientationDescription"
            Layout.fillWidth: true
            visible: page.controller.isSupportRtk
            text: S.slamSettingsRealTimeRTKDescription
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Qt.rgba(1, 1, 1, 0.54)
        }
        Item { Layout.fillHeight: true }
        OutlinedButton {
            objectName: "confirmButton"
            Layout.fillWidth: true
            text: S.confirm
            onClicked: page.controller.confirm()
        }
    }
}
