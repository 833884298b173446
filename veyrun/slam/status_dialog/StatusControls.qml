import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import widgets
import slam.status_dialog

// The Controls row of a status view: the motor-speed field while the scanner is not working,
// the raw-data log switch while it works.
Item {
    id: controls

    // "speed", "log" or neither.
    property string mode
    property string speedLabel
    property MotorSpeedControl speed: null
    property string logLabel
    property bool logEnabled: false
    readonly property real scale: UiDimens.currentScale

    // The operator flipped the log switch.
    signal logToggled(bool enabled)

    implicitHeight: Math.max(speedRow.implicitHeight, logRow.implicitHeight)

    RowLayout {
        id: speedRow
        visible: controls.mode === "speed"
        anchors.left: parent.left
        anchors.right: parent.right

        Text {
            text: controls.speedLabel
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
                text: !controls.speed ? "" : controls.speed.text !== "" ? controls.speed.text
                                                                        : controls.speed.hint
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: controls.speed && controls.speed.text !== "" ? "black" : "#9E9E9E"
                font.pixelSize: 13
            }
            MouseArea {
                anchors.fill: parent
                onClicked: controls.speed.open()
            }
        }
    }

    RowLayout {
        id: logRow
        visible: controls.mode === "log"
        anchors.left: parent.left
        anchors.right: parent.right

        Text {
            text: controls.logLabel
            textFormat: Text.PlainText
            color: "#8A8A8A"
            font.pixelSize: 12 * controls.scale
            Layout.fillWidth: true
        }
        Switch {
            objectName: "statusLogSwitch"
            checked: controls.logEnabled
            onToggled: controls.logToggled(checked)
        }
    }
}
