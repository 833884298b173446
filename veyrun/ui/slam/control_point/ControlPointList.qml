import QtQuick
import QtQuick.Layouts
import Veyrun.L10n
import widgets
import ui.slam

// The point-list dialog's first page: the job's points in a table that follows the scanner,
// and "Back", which closes the dialog like the arrow.
ControlPointPage {
    id: page

    required property RecordPointController points
    property var closeDialog: null

    title: S.slamPageControlPointList
    backAction: page.closeDialog

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        // The table's box, framed, so the rows still to come read as its room and "Back"
        // under it as the table's button.
        Rectangle {
            objectName: "pointTableBox"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 300
            Layout.preferredHeight: page.height * 0.4
            color: Qt.rgba(1, 1, 1, 0.04)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.3)
            RecordPointList {
                objectName: "pointTable"
                anchors.fill: parent
                // Each showing has its own table, editable only while the scanner works now.
                model: page.points.openTable()
            }
        }
        OutlinedButton {
            objectName: "pointListBack"
            Layout.alignment: Qt.AlignHCenter
            text: S.back
            onClicked: page.back()
        }
        Item { Layout.fillHeight: true }
    }
}
