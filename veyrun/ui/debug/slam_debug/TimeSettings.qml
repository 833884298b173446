import QtQuick
import QtQuick.Controls
import ui.debug

// The time page: the network time, the computer's clock and zone, and the scanner's.
Rectangle {
    id: page

    property var routeArgument
    readonly property TimeSettingsController view: DiagnosticsPages.timeSettings(page)

    color: "#0f153e"

    DebugAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "时间设置"
    }
    TimeRowList {
        objectName: "timeRows"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
        clip: true
        view: page.view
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
            id: timeRow
            required property var modelData
            readonly property TimeSettingsController view: (ListView.view as TimeRowList).view
            width: ListView.view.width
            height: modelData.button ? 44 : 48
            Button {
                objectName: "time_" + timeRow.modelData.button
                visible: !!timeRow.modelData.button
                text: timeRow.modelData.button || ""
                onClicked: timeRow.modelData.button === "同步时间" ? timeRow.view.sync()
                                                                  : timeRow.view.readDeviceTime()
            }
            Column {
                visible: !timeRow.modelData.button
                Text {
                    text: timeRow.modelData.title || ""
                    textFormat: Text.PlainText
                    color: "white"
                }
                Text {
                    objectName: "time_" + (timeRow.modelData.title || "")
                    text: timeRow.modelData.value || ""
                    textFormat: Text.PlainText
                    color: "#b0b8e0"
                }
            }
        }
    }
}
