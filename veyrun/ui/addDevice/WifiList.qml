import QtQuick
import ui.addDevice

// A list of network or scanner names, one row each, named `rowName` and its index. The rows'
// taps and, when `longPressable`, held presses come out with the row's index.
ListView {
    id: list

    required property string rowName
    required property real rowHeight
    property bool longPressable: false
    signal rowTapped(int row)
    signal rowHeld(int row, Item rowItem)

    clip: true
    delegate: WifiItem {
        id: row
        required property int index
        required property string modelData
        readonly property WifiList rows: ListView.view as WifiList
        objectName: rows.rowName + index
        width: ListView.view.width
        height: rows.rowHeight
        ssid: modelData
        longPressable: rows.longPressable
        onTapped: rows.rowTapped(index)
        onLongPressed: rows.rowHeld(index, row)
    }
}
