import QtQuick
import widgets as Widgets

// The number stepper's face; every decision is the NumberStepController's.
Rectangle {
    id: stepper

    // A NumberStepController. Its owner shows the disabled tip as a toast.
    required property Widgets.NumberStepController controller
    property real fontSize: 14
    property real buttonWidth: 30
    property real textWidth: 50

    readonly property color tone: controller.enabled ? Qt.rgba(0, 0, 0, 0.54) : "grey"

    implicitHeight: 30
    implicitWidth: row.implicitWidth + 2
    color: "white"
    radius: 4
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        height: parent.height - 2

        StepSign {
            objectName: "stepMinus"
            width: stepper.buttonWidth
            height: parent.height
            tone: stepper.tone
            plus: false
            onTap: stepper.controller.minus()
        }
        Rectangle { width: 1; height: parent.height; color: Qt.rgba(0, 0, 0, 0.12) }
        Text {
            objectName: "stepText"
            width: stepper.textWidth
            height: parent.height
            text: stepper.controller.text
            textFormat: Text.PlainText
            font.pixelSize: stepper.fontSize
            color: stepper.controller.enabled ? "black" : "grey"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Rectangle { width: 1; height: parent.height; color: Qt.rgba(0, 0, 0, 0.12) }
        StepSign {
            objectName: "stepPlus"
            width: stepper.buttonWidth
            height: parent.height
            tone: stepper.tone
            plus: true
            onTap: stepper.controller.plus()
        }
    }
}
