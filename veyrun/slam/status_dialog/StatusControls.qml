import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import widgets

// The Controls row of a status view: the motor-speed field while the scanner is not working,
// the raw-data log switch while it works.
Item {
    id: controls

    property var view
    readonly property real scale: UiDimens.currentScale

    implicitHeight: Math.max(speedRow.implicitHeight, logRow.implicitHeight)

    RowLayout {
        id: speedRow
        visible: controls.view && controls.view.controlsMode === "speed"
        anchors.left: parent.left
        anchors.right: parent.right

        Text {
            text: controls.view ? controls.view.speedLabel : ""
            textFormat: Text.PlainText
            color: "#8A8A8A"
            font.pixelSize: 12 * controls.scale
            Layout.fillWidth: true
        }
        Rectangle {
            objectName: "statusSpeedField"
            Layout.preferredWidth: 100
            implicitHeight: 30
            color: "#F5F5F5"
            radius: 4
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: "#BDBDBD"
            }
            Text {
                anchors.fill: parent
                anchors.leftMargin: 6
                verticalAlignment: Text.AlignVCenter
                text: controls.view && controls.view.speed.text !== ""
                      ? controls.view.speed.text : (controls.view ? controls.view.speed.hint : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: controls.view && controls.view.speed.text !== "" ? "black" : "#9E9E9E"
                font.pixelSize: 13
            }
            MouseArea {
                anchors.fill: parent
                onClicked: controls.view.speed.open()
            }
        }
    }

    RowLayout {
        id: logRow
        visible: controls.view && controls.view.controlsMode === "log"
        anchors.left: parent.left
        anchors.right: parent.right

        Text {
            text: controls.view ? controls.view.logLabel : ""
            textFormat: Text.PlainText
            color: "#8A8A8A"
            font.pixelSize: 12 * controls.scale
            Layout.fillWidth: true
        }
        Switch {
            objectName: "statusLogSwitch"
            checked: controls.view ? controls.view.logEnabled : false
            onToggled: controls.view.setLogEnabled(checked)
        }
    }
}
