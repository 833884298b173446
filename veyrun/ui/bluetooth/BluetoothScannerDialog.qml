import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import ui.addDevice
import ui.bluetooth as Bluetooth

// The Bluetooth debug pages' device picker: a white card titled "Bluetooth" listing the
// devices a 4 s scan finds. Its page sets `picker` to a new scan when the dialog opens; closing
// the dialog in any way ends it. A tap beside the card closes it.
Popup {
    id: dialog

    // This opening's scan.
    property Bluetooth.BluetoothScanner picker: null

    signal picked(int row)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: Math.max(parent ? parent.width * 0.3 : 0, 280)
    height: Math.max(parent ? parent.height * 0.3 : 0, 220)
    padding: 0

    Overlay.modal: Rectangle {
        color: "#66000000"
        Accessible.name: "Bluetooth Scanner"
    }

    background: Rectangle { color: "white"; radius: 12 }

    onClosed: {
        if (picker) picker.dismiss()
        picker = null
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Text {
            objectName: "btScannerTitle"
            text: S.settingsPageRegularSettingsBluetooth
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: "#222222"
        }
        BluetoothDeviceList {
            objectName: "btScannerList"
            picker: dialog.picker
            onPicked: row => dialog.picked(row)
            width: parent.width
            height: parent.height - 40
            clip: true
            model: dialog.picker ? dialog.picker.names : []
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string modelData
                objectName: "btScannerRow" + index
                width: ListView.view.width
                height: 48
                contentItem: Item {
                    Text {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        // Beside the icon at the right.
                        anchors.rightMargin: 8 + 22
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 15
                        color: "#222222"
                    }
                    BluetoothIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        size: 22
                        lineColor: "#1677ff"
                    }
                }
                onClicked: {
                    const list = ListView.view as BluetoothDeviceList
                    if (list.picker) list.picker.pick(row.index)
                    list.picked(row.index)
                }
            }
        }
    }
}
