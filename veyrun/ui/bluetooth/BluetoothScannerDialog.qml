import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import ui.addDevice

// The Bluetooth debug pages' device picker: a white card titled "Bluetooth" listing the
// devices a 4 s scan finds. `makePicker` makes the scan when the dialog opens; closing the
// dialog in any way ends it. A tap beside the card closes it.
Popup {
    id: dialog

    // Returns the picker object (names, pick(row), dismiss()) for this opening.
    property var makePicker
    property QtObject picker: null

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

    onOpened: picker = makePicker ? makePicker() : null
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
        ListView {
            objectName: "btScannerList"
            width: parent.width
            height: parent.height - 40
            clip: true
            model: dialog.picker ? dialog.picker.names : []
            delegate: ItemDelegate {
                objectName: "btScannerRow" + index
                width: ListView.view.width
                height: 48
                contentItem: Item {
                    Text {
                        anchors.left: parent.left
                        anchors.right: icon.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 15
                        color: "#222222"
                    }
                    BluetoothIcon {
                        id: icon
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        size: 22
                        lineColor: "#1677ff"
                    }
                }
                onClicked: {
                    if (dialog.picker) dialog.picker.pick(index)
                    dialog.picked(index)
                }
            }
        }
    }
}
