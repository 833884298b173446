import QtQuick
import QtQuick.Controls
import widgets
import ui.bluetooth as Bluetooth

// The scanner Bluetooth LE debug page: one provisioning connection driven by hand, what the
// link reports in the received box. Leaving ends the connection.
Rectangle {
    id: page

    readonly property Bluetooth.SlamBtDebugController control:
        Bluetooth.SlamBtDebugPages.controller(page)
    readonly property bool landscape: width > height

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
            objectName: "slamBtBack"
            contentItem: ReadingArrow { implicitWidth: 26; implicitHeight: 26; color: back.palette.buttonText }
            onClicked: Bluetooth.SlamBtDebugPages.back()
        }
        Label {
            objectName: "slamBtTitle"
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: page.control.title
            textFormat: Text.PlainText
            font.pixelSize: 16
        }
        Button {
            objectName: "slamBtScan"
            text: "扫描"
            onClicked: scanner.open()
        }
        Button {
            objectName: "slamBtList"
            text: "列表"
            onClicked: page.control.list()
        }
        Button {
            objectName: "slamBtStatus"
            text: "状态"
            onClicked: page.control.status()
        }
        Button {
            objectName: "slamBtReconnect"
            text: "重连"
            onClicked: page.control.reconnect()
        }
        Button {
            objectName: "slamBtHistory"
            text: "历史"
            onClicked: page.control.history()
        }
        Switch {
            objectName: "slamBtAutoScroll"
            text: "自动滚动"
            checked: page.control.autoScroll
            onToggled: page.control.autoScroll = checked
        }
        Switch {
            objectName: "slamBtGga"
            text: "GPGGA"
            checked: page.control.ggaOnly
            onToggled: page.control.ggaOnly = checked
        }
    }

    Row {
        id: inputs
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        padding: 6
        spacing: 6

        TextField {
            objectName: "slamBtWifiName"
            width: (inputs.width - setButton.width - 4 * 6) / 2
            placeholderText: "WiFi名称"
            text: page.control.wifiName
            onTextChanged: page.control.wifiName = text
        }
        TextField {
            objectName: "slamBtPassword"
            // Latin text and digits: left to right in every language.
            LayoutMirroring.enabled: false
            width: (inputs.width - setButton.width - 4 * 6) / 2
            placeholderText: "密码"
            echoMode: TextInput.Password
            text: page.control.password
            onTextChanged: page.control.password = text
        }
        Button {
            id: setButton
            objectName: "slamBtSet"
            text: "设置"
            enabled: page.control.canSet
            onClicked: page.control.set()
        }
    }

    Item {
        id: boxes
        anchors.top: inputs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6

        BluetoothMessageBox {
            id: receivedBox
            objectName: "slamBtReceived"
            x: 0
            y: 0
            width: page.landscape ? (boxes.width - 6) * 2 / 3 : boxes.width
            height: page.landscape ? boxes.height : (boxes.height - 6) * 2 / 3
            model: page.control.received
        }
        BluetoothMessageBox {
            id: sentBox
            objectName: "slamBtSent"
            x: page.landscape ? receivedBox.width + 6 : 0
            y: page.landscape ? 0 : receivedBox.height + 6
            width: page.landscape ? boxes.width - receivedBox.width - 6 : boxes.width
            height: page.landscape ? boxes.height : boxes.height - receivedBox.height - 6
            model: page.control.sent
        }
    }

    Connections {
        target: page.control
        function onReceivedAdded() { if (page.control.autoScroll) receivedBox.toEnd() }
    }

    BluetoothScannerDialog {
        id: scanner
        objectName: "slamBtScanner"
        onOpened: picker = Bluetooth.SlamBtDebugPages.scanner(scanner, page.control)
        onPicked: close()
    }
}
