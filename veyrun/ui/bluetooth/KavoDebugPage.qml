import QtQuick
import QtQuick.Controls
import widgets
import ui.bluetooth as Bluetooth

// "/bluetooth": the receiver debug page. One KAVO100 linked over Bluetooth LE per visit, what
// it says above, what the app writes below, and single commands. Leaving ends the link.
Rectangle {
    id: page

    property var routeArgument
    readonly property Bluetooth.KavoDebugController control:
        Bluetooth.KavoDebugPages.controller(page)
    readonly property var commandLabels: ["获取源节点", "获取版本号", "获取IMEI", "获取IMSI",
        "获取CCID", "设置NTrip", "获取NTrip", "设置PPK", "恢复", "开卫星", "关卫星", "测试服",
        "升级"]

    color: "#f2f2f2"

    Flow {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        padding: 6
        spacing: 6

        ToolButton {
            id: back
            objectName: "kavoBack"
            contentItem: ReadingArrow { implicitWidth: 26; implicitHeight: 26; color: back.palette.buttonText }
            onClicked: Bluetooth.KavoDebugPages.back()
        }
        Button {
            objectName: "kavoSearch"
            visible: !page.control.hasDevice
            text: "搜索设备"
            onClicked: scanner.open()
        }
        Label {
            objectName: "kavoDeviceName"
            visible: page.control.hasDevice
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: page.control.deviceName
            textFormat: Text.PlainText
            font.pixelSize: 16
        }
        Button {
            objectName: "kavoSimulatorOn"
            text: "开模拟器"
            onClicked: page.control.startSimulator()
        }
        Button {
            objectName: "kavoSimulatorOff"
            text: "关模拟器"
            onClicked: page.control.stopSimulator()
        }
        Switch {
            objectName: "kavoAutoScroll"
            text: "自动滚动"
            checked: page.control.autoScroll
            onToggled: page.control.autoScroll = checked
        }
        Switch {
            objectName: "kavoGgaOnly"
            text: "GPGGA"
            checked: page.control.ggaOnly
            onToggled: page.control.ggaOnly = checked
        }
        Switch {
            objectName: "kavoHideGga"
            text: "$OV"
            checked: page.control.hideGga
            onToggled: page.control.hideGga = checked
        }
        Switch {
            objectName: "kavoHideErrors"
            text: "错误值"
            checked: page.control.hideErrors
            onToggled: page.control.hideErrors = checked
        }
    }

    Flickable {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: body.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: parent.width
            spacing: 6

            BluetoothMessageBox {
                id: receivedBox
                objectName: "kavoReceived"
                width: parent.width
                height: page.height * 0.5
                model: page.control.received
            }
            Label {
                leftPadding: 8
                text: "数据发送"
                font.pixelSize: 15
            }
            BluetoothMessageBox {
                id: sentBox
                objectName: "kavoSent"
                width: parent.width
                height: page.height * 0.3
                model: page.control.sent
            }
            Flow {
                width: parent.width
                padding: 6
                spacing: 6
                Repeater {
                    model: page.commandLabels
                    delegate: KavoCommandButton {}
                    onItemAdded: (index, item) => { (item as KavoCommandButton).control = page.control }
                }
            }
        }
    }

    Connections {
        target: page.control
        function onReceivedAppended(follow) { if (follow) receivedBox.toEnd() }
        function onSentAppended() { sentBox.toEnd() }
        function onVersionShown(lines) { Bluetooth.KavoDebugPages.showLines("RTK版本号", lines) }
        function onSourceNodesShown(lines) { Bluetooth.KavoDebugPages.showLines("源节点", lines) }
    }

    BluetoothScannerDialog {
        id: scanner
        objectName: "kavoScanner"
        onOpened: picker = Bluetooth.KavoDebugPages.scanner(scanner, page.control)
        onPicked: close()
    }
}
