import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import ui.home

// The console's LAN page: the scanners found, the address, the data ports'
// dots with connect and disconnect, and the stream forwarding service.
ColumnLayout {
    id: panel

    required property ForwardingServiceController forwarding
    required property DevicesController devices

    spacing: 12

    DeviceContainer {
        objectName: "deviceContainer"
        Layout.fillWidth: true
        devices: panel.devices
        onDeviceChosen: (serial, host) => panel.forwarding.chooseDevice(serial, host)
    }

    TextField {
        objectName: "addressField"
        // Latin text and digits: left to right in every language.
        LayoutMirroring.enabled: false
        Layout.alignment: Qt.AlignRight
        Layout.preferredWidth: 240
        placeholderText: "IPAddress"
        text: panel.forwarding.address
        enabled: panel.forwarding.addressEditable
        onTextEdited: panel.forwarding.address = text
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8

        Text {
            text: S.portOfPointCloud
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }
        Rectangle {
            objectName: "pointCloudDot"
            width: 10
            height: 10
            radius: 5
            color: panel.forwarding.pointCloudPortUp ? "#34C759" : "#FF3B30"
        }
        Text {
            text: S.portOfPose
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }
        Rectangle {
            objectName: "poseDot"
            width: 10
            height: 10
            radius: 5
            color: panel.forwarding.posePortUp ? "#34C759" : "#FF3B30"
        }
        Button {
            objectName: "connectButton"
            text: panel.forwarding.connected ? S.disconnect : S.connect
            onClicked: panel.forwarding.toggleConnection()
        }
    }

    Item { Layout.fillHeight: true }

    ForwardSetting {
        objectName: "forwardSetting"
        Layout.fillWidth: true
        forwarding: panel.forwarding
    }
}
