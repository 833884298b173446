import QtQuick
import widgets
import ui.slam

// The running job's work time behind a red dot; shown only while the scanner works.
Row {
    id: workTime
    objectName: "slamWorkTime"

    // A SlamStatusBarController.
    required property SlamStatusBarController status

    visible: status.showWorkTime
    spacing: 3 * UiDimens.w

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 14 * UiDimens.w
        height: width
        radius: width / 2
        color: "#FF3B30"
    }
    Text {
        objectName: "workTimeText"
        anchors.verticalCenter: parent.verticalCenter
        text: workTime.status.workTimeText
        textFormat: Text.PlainText
        color: "#B4C3D8"
        font.pixelSize: 14 * UiDimens.sp
    }
}
