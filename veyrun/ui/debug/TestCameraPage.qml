import QtQuick
import QtQuick.Controls
import ui.debug as Debug
import widgets

// The camera test ("/apiTest"): the log of the calls, newest first, over the eight buttons.
Rectangle {
    id: page

    property var routeArgument
    readonly property Debug.TestCameraController view: Debug.DiagnosticsPages.cameraTest(page)

    color: "#0f153e"

    Column {
        anchors.fill: parent

        Rectangle {
            width: parent.width
            height: page.height / 2
            color: "white"
            ListView {
                objectName: "cameraLog"
                anchors.fill: parent
                anchors.leftMargin: 15 * UiDimens.w
                anchors.rightMargin: 15 * UiDimens.w
                anchors.topMargin: 10 * UiDimens.h
                anchors.bottomMargin: 10 * UiDimens.h
                clip: true
                model: page.view ? page.view.logLines : []
                delegate: TextEdit {
                    required property string modelData
                    width: ListView.view.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: modelData
                    textFormat: TextEdit.PlainText
                    color: "grey"
                    font.pixelSize: 16
                }
            }
        }
        Flickable {
            width: parent.width
            height: page.height / 2
            contentHeight: buttons.height
            clip: true
            Column {
                id: buttons
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Repeater {
                    model: page.view ? [page.view.detectLabel, "打开检测相机", "关闭检测相机",
                                        page.view.cameraLabel, "打开相机", "关闭相机",
                                        "测试关闭检测", "测试关闭相机"] : []
                    delegate: CameraTestButton {}
                    onItemAdded: (index, item) => { (item as CameraTestButton).view = page.view }
                }
            }
        }
    }
    ToolButton {
        anchors.right: parent.right
        anchors.top: parent.top
        text: "✕"
        onClicked: Debug.DiagnosticsPages.back()
    }
}
