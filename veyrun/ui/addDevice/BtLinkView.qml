import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import ui.addDevice
import widgets

// The Bluetooth tab's linked scanner: its name with the close button, its network and the
// networks it sees. The tab opens the Wi-Fi and saved-network dialogs these rows ask for.
Column {
    id: view

    required property BtScanController control
    required property real rowHeight
    readonly property real w: UiDimens.w
    readonly property real inner: width - leftPadding - rightPadding
    // For the network `ssid`; empty for one typed by name.
    signal wifiDialogAsked(string ssid)
    signal historyAsked()

    objectName: "btConfigView"
    spacing: 8 * view.w
    leftPadding: 16 * view.w
    rightPadding: 16 * view.w

    Item {
        width: view.inner
        height: 36 * view.w
        Text {
            objectName: "btLinkName"
            // Over-the-air text: shown as it stands, never as markup.
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: view.control.connectionName
            color: "white"
            font.bold: true
            font.pixelSize: 16 * UiDimens.sp
        }
        BusyIndicator {
            objectName: "btConnecting"
            anchors.right: parent.right
            height: parent.height
            visible: view.control.isConnecting
            running: visible
        }
        RoundButton {
            objectName: "btClose"
            anchors.right: parent.right
            height: parent.height
            width: height
            visible: !view.control.isConnecting
            text: "\u2715"
            onClicked: view.control.closeLink()
        }
    }
    Item {
        width: view.inner
        height: 30 * view.w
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
            visible: !view.control.isConnecting
            text: "\u2699"
            color: "white"
            font.pixelSize: 20 * UiDimens.sp
            TapHandler { onTapped: view.wifiDialogAsked("") }
        }
    }
    Item {
        width: view.inner
        height: 30 * view.w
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
            opacity: view.control.isConnecting ? 0 : 1
            text: "\u231A"
            color: "white"
            font.pixelSize: 20 * UiDimens.sp
            TapHandler { onTapped: view.historyAsked() }
        }
    }
    Rectangle {
        objectName: "btStatusBox"
        visible: view.control.hasWifiStatus
        width: view.inner
        height: statusColumn.height + 16 * view.w
        radius: 6 * view.w
        color: Qt.rgba(1, 1, 1, 0.08)
        Column {
            id: statusColumn
            x: 10 * view.w
            y: 8 * view.w
            Text {
                objectName: "btStatusSsid"
                textFormat: Text.PlainText
                text: view.control.statusSsid
                color: "white"
                font.pixelSize: 15 * UiDimens.sp
            }
            Text {
                objectName: "btStatusIp"
                textFormat: Text.PlainText
                visible: view.control.statusIpText.length > 0
                text: view.control.statusIpText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12 * UiDimens.sp
            }
        }
    }
    Item {
        width: view.inner
        height: 30 * view.w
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
            visible: view.control.isLoadingWifiList
            running: visible
        }
    }
    Repeater {
        model: view.control.hasWifiStatus ? view.control.wifiSsids : []
        delegate: WifiItem {
            required property int index
            required property string modelData
            // The column, once the row is in it: ids are out of a delegate's reach.
            readonly property BtLinkView linkView: parent as BtLinkView
            objectName: "btNetwork" + index
            width: linkView ? linkView.inner : 0
            height: linkView ? linkView.rowHeight : 0
            ssid: modelData
            onTapped: linkView.wifiDialogAsked(modelData)
        }
    }
}
