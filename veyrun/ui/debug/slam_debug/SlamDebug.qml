import QtQuick
import QtQuick.Controls
import ui.debug
import widgets

// The scanner debug menu: the manage block's shortcuts, the diagnostics pages and the current
// scanner's camera-error indicator.
Rectangle {
    id: page

    property var routeArgument
    readonly property SlamManageController manage: DiagnosticsPages.manageBlock(page)
    readonly property ErrorStateController cameraErrors: DiagnosticsPages.cameraErrors(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "SLAM调试"
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: body.height + 20
        clip: true

        Column {
            id: body
            x: 10 * UiDimens.w
            y: 10 * UiDimens.h
            width: parent.width - 20 * UiDimens.w
            spacing: 0

            Text {
                text: "设备"
                color: "white"
                font.pixelSize: 20
            }
            Flow {
                objectName: "manageButtons"
                width: parent.width
                spacing: 10 * UiDimens.w
                Button { objectName: "manageAdd"; text: "添加设备"; onClicked: page.manage.addDevice() }
                Button { objectName: "manageStandby"; text: "待机页面"; onClicked: page.manage.standBy() }
                Button { objectName: "manageWork"; text: "直接工作"; onClicked: page.manage.directWork() }
                Button { objectName: "manageConnect"; text: "连接"; onClicked: page.manage.connectOnly() }
                Button {
                    objectName: "manageRtk"
                    text: "RTK数据"
                    palette.buttonText: "white"
                    // The white label on the app's dark primary, not on the style's light face.
                    palette.button: "#2F3564"
                    font.pixelSize: 15
                    onClicked: page.manage.rtkData()
                }
                Button {
                    objectName: "manageJob"
                    text: "作业配置"
                    palette.buttonText: "white"
                    // The white label on the app's dark primary, not on the style's light face.
                    palette.button: "#2F3564"
                    font.pixelSize: 15
                    onClicked: page.manage.jobConfig()
                }
            }
            Item { width: 1; height: 20 * UiDimens.h }
            Text {
                text: "调试"
                color: "white"
                font.pixelSize: 20
            }
            Flow {
                objectName: "debugButtons"
                width: parent.width
                spacing: 10 * UiDimens.w
                Button {
                    objectName: "debugCalib"
                    text: "标定文件"
                    onClicked: DiagnosticsPages.pushPage("slam_debug/SlamCalibration.qml")
                }
                Button {
                    objectName: "debugCommand"
                    text: "SLAM设备调试"
                    onClicked: DiagnosticsPages.pushRoute("/slamTest")
                }
                Button {
                    objectName: "debugTransfer"
                    text: "点云传输控制"
                    onClicked: DiagnosticsPages.pushPage("slam_debug/CloudPointState.qml")
                }
                Button {
                    objectName: "debugTcp"
                    text: "TCP点云"
                    onClicked: DiagnosticsPages.pushRoute("/slamTcpCloud")
                }
                Button {
                    objectName: "debugApi"
                    text: "API测试"
                    onClicked: DiagnosticsPages.pushRoute("/apiTest")
                }
                Button {
                    objectName: "debugRecordPoint"
                    text: "控制点"
                    onClicked: DiagnosticsPages.pushPage("slam_debug/RecordPoint.qml")
                }
                Button {
                    objectName: "debugTime"
                    text: "时间/时区"
                    onClicked: DiagnosticsPages.pushPage("slam_debug/TimeSettings.qml")
                }
                Row {
                    spacing: 4
                    visible: !!page.cameraErrors && page.cameraErrors.isShown
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.cameraErrors ? page.cameraErrors.title : ""
                        color: "white"
                    }
                    ErrorState {
                        objectName: "cameraErrorState"
                        controller: page.cameraErrors
                    }
                }
            }
        }
    }
}
