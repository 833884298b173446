import QtQuick
import QtQuick.Controls
import ".."

// The time page: the network time, the computer's clock and zone, and the scanner's.
Rectangle {
    id: page

    property var routeArgument
    readonly property QtObject view: diagnosticsPages.timeSettings(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "时间设置"
    }
    ListView {
        objectName: "timeRows"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
        clip: true
        model: page.view ? [
            { title: "网络时间", value: page.view.networkTimeText },
            { title: "手机时间", value: page.view.phoneTimeText },
            { title: "手机时区", value: page.view.phoneZoneText },
            { title: "手机时区GMT", value: page.view.phoneGmtText },
            { button: "同步时间" },
            { title: "SLAM时间", value: page.view.slamTimeText },
            { title: "SLAM时区", value: page.view.slamZoneText },
            { title: "SLAM时区GMT", value: page.view.slamGmtText },
            { button: "获取设备时间" }
        ] : []
        delegate: Item {
            required property var modelData
            width: ListView.view.width
            height: modelData.button ? 44 : 48
            Button {
                objectName: "time_" + parent.modelData.button
                visible: !!parent.modelData.button
                text: parent.modelData.button || ""
                onClicked: parent.modelData.button === "同步时间" ? page.view.sync()
                                                                 : page.view.readDeviceTime()
            }
            Column {
                visible: !parent.modelData.button
                Text {
                    text: parent.parent.modelData.title || ""
                    textFormat: Text.PlainText
                    color: "white"
                }
                Text {
                    objectName: "time_" + (parent.parent.modelData.title || "")
                    text: parent.parent.modelData.value || ""
                    textFormat: Text.PlainText
                    color: "#b0b8e0"
                }
            }
        }
    }
}
