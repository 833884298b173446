import QtQuick
import QtQuick.Controls
import widgets

// A full-width switch row. It keeps `isOn` from `value` as it was when the row was made:
// a later `value` does not change it. While enabled, a tap on the row or a move of the
// switch flips it and reports the new flag.
SettingButtonItem {
    id: row

    property bool value
    property bool isOn: false

    signal toggled(bool on)

    // The switch stands where the arrow would; the row takes the taps over it.
    accessory: null
    onTapped: if (row.enabled) row.flip(!row.isOn)

    Component.onCompleted: isOn = value

    function flip(on) {
        row.isOn = on
        row.toggled(on)
    }

    Item {
        width: row.width
        height: row.height
        Switch {
            objectName: "settingSwitch"
            anchors.right: parent.right
            anchors.rightMargin: 16 * UiDimens.w
            anchors.verticalCenter: parent.verticalCenter
            enabled: row.enabled
            checked: row.isOn
            onToggled: row.flip(checked)
        }
    }
}
