import QtQuick
import ui.home

// The device box: "No Devices Found", or a horizontal list of the scanners
// found, each card with its host under it. A tap chooses the card's device.
Rectangle {
    id: box

    required property DevicesController devices
    // Called with (serial, host) when a card is tapped.
    signal deviceChosen(string serial, string host)

    implicitHeight: 120
    radius: 8
    color: "#26FFFFFF"

    Text {
        objectName: "noDevices"
        anchors.centerIn: parent
        visible: box.devices.empty
        text: "No Devices Found"
        textFormat: Text.PlainText
        color: "#B3FFFFFF"
        font.pixelSize: 14
    }

    ListView {
        id: cards
        objectName: "deviceCards"
        anchors.fill: parent
        anchors.margins: 8
        visible: !box.devices.empty
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        model: box.devices

        delegate: Column {
            id: entry
            required property string serial
            required property string host
            required property string idText
            required property string picture
            // The box, past the list: ids are out of a delegate's reach.
            readonly property DeviceContainer container: ListView.view.parent as DeviceContainer
            objectName: "deviceCard_" + serial
            spacing: 4

            SlamHeaderItem {
                name: entry.serial
                idText: entry.idText
                picture: entry.picture

                TapHandler { onTapped: entry.container.deviceChosen(entry.serial, entry.host) }
            }
            Text {
                objectName: "cardHost"
                text: entry.host
                textFormat: Text.PlainText
                color: "#B3FFFFFF"
                font.pixelSize: 12
            }
        }
    }
}
