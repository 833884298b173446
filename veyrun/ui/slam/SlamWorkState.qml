import QtQuick
import widgets
import ui.slam

// The run state and, while a job runs, the scanner's temperature.
Row {
    id: workState
    objectName: "slamWorkState"

    // A SlamStatusBarController.
    required property SlamStatusBarController status

    spacing: 5 * UiDimens.w

    Text {
        objectName: "workStateText"
        anchors.verticalCenter: parent.verticalCenter
        text: workState.status.stateText
        textFormat: Text.PlainText
        color: workState.status.stateColor
        font.pixelSize: 13 * UiDimens.sp
    }
    Text {
        objectName: "temperatureText"
        anchors.verticalCenter: parent.verticalCenter
        visible: workState.status.showTemperature
        text: workState.status.temperatureText
        textFormat: Text.PlainText
        color: workState.status.temperatureColor
        font.pixelSize: 13 * UiDimens.sp
    }
}
