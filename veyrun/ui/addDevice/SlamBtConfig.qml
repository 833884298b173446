import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
        WifiList {
            objectName: "btDeviceList"
            anchors.fill: parent
            visible: bt.control.isBluetoothOn && bt.control.deviceList.length > 0
                     && !bt.control.hasConnection
            rowName: "btDevice"
            rowHeight: bt.rowHeight
            model: bt.control.deviceList
            onRowTapped: (row) => { if (!bt.control.isConnecting) bt.control.connectTo(row) }
        }
    }
    // Over the search's place, a child of the tab so that the link view finds the tab.
    Loader {
        anchors.fill: main
        active: bt.control.isBluetoothOn && bt.control.hasConnection
        sourceComponent: BtLinkView {
            // The tab, past the loader: ids are out of a component's reach.
            readonly property SlamBtConfig tab: parent.parent as SlamBtConfig
            control: tab.control
            rowHeight: tab.rowHeight
            onWifiDialogAsked: (ssid) => tab.openWifiDialog(ssid)
            onHistoryAsked: tab.openHistory()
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
            sourceSize.width: Math.round(width)
            sourceSize.height: Math.round(height)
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
            sourceSize.width: Math.round(width)
            sourceSize.height: Math.round(height)
            TapHandler { onTapped: bt.control.scan() }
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
            // A layout, not a row: the dialog's deferred content takes no id to size the field by.
            RowLayout {
                visible: bt.dialogSsid.length === 0
                width: wifiDialog.availableWidth
                spacing: 8 * bt.w
                TextField {
                    objectName: "btNameField"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    placeholderText: S.settingsWiFiName
                    text: bt.control.wifiNameField
                    onTextEdited: bt.control.wifiNameField = text
                }
                Button {
                    objectName: "btNameFromWifi"
                    Layout.alignment: Qt.AlignTop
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

        contentItem: ColumnLayout {
            spacing: 8 * bt.w
            Text {
                textFormat: Text.PlainText
                text: S.savedNetworks
                color: "white"
                font.bold: true
                font.pixelSize: 16 * UiDimens.sp
            }
            WifiList {
                objectName: "btHistoryList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                rowName: "btSaved"
                rowHeight: bt.rowHeight
                longPressable: true
                model: bt.control.historySsids
                onRowTapped: (row) => {
                    historyDialog.close()
                    bt.control.selectNetwork(row)
                }
                onRowHeld: (row, rowItem) => {
                    forgetMenu.row = row
                    forgetMenu.popup(rowItem, 0, rowItem.height)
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
