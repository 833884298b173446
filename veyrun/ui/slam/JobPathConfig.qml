import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import ui.slam

// The orientation configuration page, reached only by its route name; its buttons do nothing
// yet.
ControlPointPage {
    id: page

    required property SlamJobConfigController controller

    title: S.slamProjectGcpOrientationConfiguration

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Label { text: S.slamProjectGcpCoordinateConfigTitle; color: "white"; textFormat: Text.PlainText }
            TextField {
                objectName: "pathProjectionField"
                Layout.fillWidth: true
                text: page.controller.pathProjectionText
                onTextEdited: page.controller.pathProjectionText = text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            OutlinedButton { Layout.fillWidth: true; text: S.back }
            OutlinedButton { Layout.fillWidth: true; text: S.save }
        }
        Item { Layout.fillHeight: true }
    }
}
