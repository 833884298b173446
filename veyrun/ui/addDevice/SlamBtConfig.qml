import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import ui.addDevice
import widgets

// The Bluetooth tab: find a scanner, link to it, see its network, give it one, or switch and
// forget its saved networks. Everything shown comes from the tab's BtScanController.
Item {
    id: bt
    objectName: "btConfigPage"

    // The add-device page: the controller lives as long as it does.
    required property Item owner
    readonly property real w: UiDimens.w
    readonly property real rowHeight: 48 * w * (UiDimens.isPhone ? 1 : 1.3)
    readonly property BtScanController control: AddDevicePages.btScan(owner)
    // The SSID the Wi-Fi dialog is for; empty for a network typed by name.
    property string dialogSsid: ""

    Text {
        textFormat: Text.PlainText
        id: header
        objectName: "btHeader"
        x: 16 * bt.w
        width: bt.width - 32 * bt.w
        visible: !bt.control.hasConnection
        wrapMode: Text.Wrap
        text: bt.control.isBluetoothOn ? S.settingsHintOfSelectBt
                                       : S.settingsPageKavoSettingBluetoothOff
        color: "white"
        font.pixelSize: 14 * UiDimens.sp
    }

    Item {
        id: main
        anchors.top: header.visible ? header.bottom : parent.top
        anchors.topMargin: 10 * bt.w
        anchors.bottom: bottomBar.visible ? bottomBar.top : parent.bottom
        width: parent.width

        BluetoothIcon {
            objectName: "btOffIcon"
            anchors.centerIn: parent
            visible: !bt.control.isBluetoothOn
            size: 96 * bt.w
            off: true
            lineColor: Qt.rgba(1, 1, 1, 0.4)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "btNoDevice"
            anchors.centerIn: parent
            visible: bt.control.isBluetoothOn && bt.control.deviceList.length === 0
                     && !bt.control.hasConnection
            text: S.settingsHintOfNoDevice
            color: "white"
            font.pixelSize: 14 * UiDimens.sp
        }
        ListView {
            objectName: "btDeviceList"
            anchors.fill: parent
            visible: bt.control.isBluetoothOn && bt.control.deviceList.length > 0
                     && !bt.control.hasConnection
            clip: true
            model: bt.control.deviceList
            delegate: WifiItem {
                required property int index
                required property string modelData
                objectName: "btDevice" + index
                width: ListView.view.width
                height: bt.rowHeight
                ssid: modelData
                onTapped: if (!bt.control.isConnecting) bt.control.connectTo(index)
            }
        }
        Loader {
            anchors.fill: parent
            active: bt.control.isBluetoothOn && bt.control.hasConnection
            sourceComponent: configView
        }
    }

    Rectangle {
        id: bottomBar
        objectName: "btBottomBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 44 * bt.w
        visible: bt.control.isBluetoothOn && !bt.control.hasConnection
        color: Qt.rgba(1, 1, 1, 0.08)
        // The search running: the progress image turning, light on the dark bar.
        Image {
            id: scanning
            objectName: "btScanning"
            anchors.centerIn: parent
            width: 28 * bt.w
            height: width
            visible: bt.control.isScanning
            source: "images/icon_refresh.svg"
            sourceSize: Qt.size(width, height)
            opacity: 0.8
            RotationAnimator on rotation {
                running: scanning.visible
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
        // A drawn icon: the arrow glyph of the fonts here comes out dark on the dark bar.
        Image {
            objectName: "btRefresh"
            anchors.centerIn: parent
            width: 28 * bt.w
            height: width
            visible: !bt.control.isScanning
            source: "images/icon_refresh.svg"
            sourceSize: Qt.size(width, height)
            TapHandler { onTapped: bt.control.scan() }
        }
    }

    Component {
        id: configView
        Column {
            objectName: "btConfigView"
            spacing: 8 * bt.w
            leftPadding: 16 * bt.w
            rightPadding: 16 * bt.w
            readonly property real inner: width - leftPadding - rightPadding

            Item {
                width: parent.inner
                height: 36 * bt.w
                Text {
                    objectName: "btLinkName"
                    // Over-the-air text: shown as it stands, never as markup.
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: bt.control.connectionName
                    color: "white"
                    font.bold: true
                    font.pixelSize: 16 * UiDimens.sp
                }
                BusyIndicator {
                    objectName: "btConnecting"
                    anchors.right: parent.right
                    height: parent.height
                    visible: bt.control.isConnecting
                    running: visible
                }
                RoundButton {
                    objectName: "btClose"
                    anchors.right: parent.right
                    height: parent.height
                    width: height
                    visible: !bt.control.isConnecting
                    text: "\u2715"
                    onClicked: bt.control.closeLink()
                }
            }
            Item {
                width: parent.inner
                height: 30 * bt.w
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.settingsNetworkWifi
                    color: "white"
                    font.pixelSize: 14 * UiDimens.sp
                }
                Text {
                    objectName: "btWifiSettings"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !bt.control.isConnecting
                    text: "\u2699"
                    color: "white"
                    font.pixelSize: 20 * UiDimens.sp
                    TapHandler { onTapped: bt.openWifiDialog("") }
                }
            }
            Item {
                width: parent.inner
                height: 30 * bt.w
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.wlanConnected
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 13 * UiDimens.sp
                }
                Text {
                    objectName: "btHistory"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: bt.control.isConnecting ? 0 : 1
                    text: "\u231A"
                    color: "white"
                    font.pixelSize: 20 * UiDimens.sp
                    TapHandler { onTapped: bt.openHistory() }
                }
            }
            Rectangle {
                objectName: "btStatusBox"
                visible: bt.control.hasWifiStatus
                width: parent.inner
                height: statusColumn.height + 16 * bt.w
                radius: 6 * bt.w
                color: Qt.rgba(1, 1, 1, 0.08)
                Column {
                    id: statusColumn
                    x: 10 * bt.w
                    y: 8 * bt.w
                    Text {
                        objectName: "btStatusSsid"
                        textFormat: Text.PlainText
                        text: bt.control.statusSsid
                        color: "white"
                        font.pixelSize: 15 * UiDimens.sp
                    }
                    Text {
                        objectName: "btStatusIp"
                        textFormat: Text.PlainText
                        visible: bt.control.statusIpText.length > 0
                        text: bt.control.statusIpText
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 12 * UiDimens.sp
                    }
                }
            }
            Item {
                width: parent.inner
                height: 30 * bt.w
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.wlanAvailable
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 13 * UiDimens.sp
                }
                BusyIndicator {
                    objectName: "btListLoading"
                    anchors.right: parent.right
                    height: parent.height
                    visible: bt.control.isLoadingWifiList
                    running: visible
                }
            }
            Repeater {
                model: bt.control.hasWifiStatus ? bt.control.wifiSsids : []
                delegate: WifiItem {
                    required property int index
                    required property string modelData
                    objectName: "btNetwork" + index
                    width: parent ? parent.inner : 0
                    height: bt.rowHeight
                    ssid: modelData
                    onTapped: bt.openWifiDialog(modelData)
                }
            }
        }
    }

    function openWifiDialog(ssid) {
        dialogSsid = ssid
        wifiDialog.open()
    }
    function openHistory() {
        bt.control.getWifiHistory()
        historyWaiter.enabled = true
    }
    Connections {
        id: historyWaiter
        target: bt.control
        enabled: false
        function onWifiHistoryRead() {
            historyWaiter.enabled = false
            if (bt.control.hasConnection) historyDialog.open()
        }
    }

    Popup {
        id: wifiDialog
        objectName: "btWifiDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(bt.width - 32 * bt.w, 360 * bt.w)
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        background: Rectangle { radius: 10 * bt.w; color: "#FF1B2558" }

        contentItem: Column {
            spacing: 12 * bt.w
            Text {
                textFormat: Text.PlainText
                text: S.settingsNetworkSettingWifi
                color: "white"
                font.bold: true
                font.pixelSize: 16 * UiDimens.sp
            }
            Text {
                objectName: "btDialogSsid"
                textFormat: Text.PlainText
                visible: bt.dialogSsid.length > 0
                text: bt.dialogSsid
                color: "white"
                font.pixelSize: 14 * UiDimens.sp
            }
            Row {
                visible: bt.dialogSsid.length === 0
                spacing: 8 * bt.w
                TextField {
                    objectName: "btNameField"
                    width: wifiDialog.availableWidth - nameButton.width - 8 * bt.w
                    placeholderText: S.settingsWiFiName
                    text: bt.control.wifiNameField
                    onTextEdited: bt.control.wifiNameField = text
                }
                Button {
                    id: nameButton
                    objectName: "btNameFromWifi"
                    text: "\u25CE"
                    onClicked: bt.control.fillCurrentWifiName()
                }
            }
            TextField {
                objectName: "btPasswordField"
                // Latin text and digits: left to right in every language.
                LayoutMirroring.enabled: false
                width: wifiDialog.availableWidth
                placeholderText: S.settingsWiFiPassword
                echoMode: TextInput.Password
                maximumLength: 64
                text: bt.control.passwordField
                onTextEdited: {
                    bt.control.passwordField = text
                    if (text !== bt.control.passwordField) text = bt.control.passwordField
                }
            }
            Button {
                objectName: "btConfirm"
                width: wifiDialog.availableWidth
                text: S.confirm
                onClicked: {
                    wifiDialog.close()
                    bt.control.confirmWifi(bt.dialogSsid.length > 0 ? bt.dialogSsid
                                                                     : bt.control.wifiNameField,
                                           bt.control.passwordField)
                }
            }
        }
    }

    Popup {
        id: historyDialog
        objectName: "btHistoryDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(bt.width - 32 * bt.w, 360 * bt.w)
        height: (Overlay.overlay ? Overlay.overlay.height : bt.height) / 2
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        background: Rectangle { radius: 10 * bt.w; color: "#FF1B2558" }

        contentItem: Column {
            spacing: 8 * bt.w
            Text {
                textFormat: Text.PlainText
                id: historyTitle
                text: S.savedNetworks
                color: "white"
                font.bold: true
                font.pixelSize: 16 * UiDimens.sp
            }
            ListView {
                objectName: "btHistoryList"
                width: historyDialog.availableWidth
                height: historyDialog.availableHeight - historyTitle.height - 8 * bt.w
                clip: true
                model: bt.control.historySsids
                delegate: WifiItem {
                    id: entry
                    required property int index
                    required property string modelData
                    objectName: "btSaved" + index
                    width: ListView.view.width
                    height: bt.rowHeight
                    ssid: modelData
                    longPressable: true
                    onTapped: {
                        historyDialog.close()
                        bt.control.selectNetwork(index)
                    }
                    onLongPressed: {
                        forgetMenu.row = index
                        forgetMenu.popup(entry, 0, entry.height)
                    }
                }
            }
        }
    }

    Menu {
        id: forgetMenu
        objectName: "btForgetMenu"
        property int row: -1
        MenuItem {
            objectName: "btForget"
            text: S.forgetNetwork
            onTriggered: bt.control.forgetNetwork(forgetMenu.row)
        }
    }
}
