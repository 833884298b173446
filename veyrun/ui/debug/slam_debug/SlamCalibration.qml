import QtQuick
import QtQuick.Controls
import ui.debug

// The calibration page of the current scanner.
Rectangle {
    id: page

    property var routeArgument
    readonly property SlamCalibController view: DiagnosticsPages.calibration(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "标定文件"
    }
    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        spacing: 12
        Text {
            objectName: "calibSerial"
            text: page.view ? page.view.serialText : ""
            textFormat: Text.PlainText
            color: "white"
        }
        Text {
            objectName: "calibDeviceVersion"
            text: page.view ? page.view.deviceVersionText : ""
            textFormat: Text.PlainText
            color: "white"
        }
        Button { objectName: "calibRead"; text: "读取标定文件"; onClicked: page.view.readCalibration() }
        Text {
            objectName: "calibCloudVersion"
            text: page.view ? page.view.cloudVersionText : ""
            textFormat: Text.PlainText
            color: "white"
        }
        Button { objectName: "calibUpdate"; text: "更新到Slam设备"; onClicked: page.view.update() }
        Button { objectName: "calibDownload"; text: "从云端下载"; onClicked: page.view.download() }
    }
}
