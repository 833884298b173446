import QtQuick
import ui.bluetooth as Bluetooth

// The picker's list of found devices: hands its rows the picker and takes their picks.
ListView {
    property Bluetooth.BluetoothScanner picker
    signal picked(int row)
}
