import QtQuick
import QtQuick.Controls

// A full-width switch row. It keeps `isOn` from `value` as it was when the row was made:
// a later `value` does not change it. While enabled, a tap on the row or a move of the
// switch flips it and reports the new flag.
SettingButtonItem {
    id: row

    property bool value
    property bool isOn: false

    signal toggled(bool on)

    accessory: switchComponent
    onTapped: if (row.enabled) row.flip(!row.isOn)

    Component.onCompleted: isOn = value

    function flip(on) {
        row.isOn = on
        row.toggled(on)
    }

    Component {
        id: switchComponent
        Switch {
            objectName: "settingSwitch"
            enabled: row.enabled
            checked: row.isOn
            onToggled: row.flip(checked)
        }
    }
}
