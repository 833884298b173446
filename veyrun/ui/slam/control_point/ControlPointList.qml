import QtQuick
import QtQuick.Layouts
import Veyrun.L10n
import "../../../widgets/slam"

// The point-list dialog's first page: the job's points in a table that follows the scanner,
// and "Back", which closes the dialog like the arrow.
ControlPointPage {
    id: page

    required property QtObject points
    property var closeDialog: null

    title: S.slamPageControlPointList
    backAction: page.closeDialog

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        RecordPointList {
            objectName: "pointTable"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 300
            Layout.preferredHeight: page.height * 0.4
            // Each showing has its own table, editable only while the scanner works now.
            model: page.points.openTable()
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
