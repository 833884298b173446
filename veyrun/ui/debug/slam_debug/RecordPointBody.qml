import QtQuick
import QtQuick.Layouts
import ui.debug
import ui.slam
import widgets

// The control-point page's body over the page's view: the work page's controls, the live point
// table and the static count-down.
ColumnLayout {
    id: body

    required property RecordPointPage view

    spacing: 12
    Item {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 100 * UiDimens.w
        Layout.preferredHeight: controls.implicitHeight
        SlamRecordPointControls {
            id: controls
            anchors.horizontalCenter: parent.horizontalCenter
            controller: body.view.controls
            wide: true
        }
    }
    RecordPointList {
        objectName: "recordPointTable"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 300
        Layout.fillHeight: true
        model: body.view.openPointTable()
    }
    ControlPointCountDown {
        Layout.alignment: Qt.AlignHCenter
        countDowns: body.view.countDowns
    }
}
