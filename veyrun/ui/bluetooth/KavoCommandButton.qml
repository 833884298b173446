import QtQuick
import QtQuick.Controls
import ui.bluetooth as Bluetooth

// One single-command button of the receiver debug page.
Button {
    required property int index
    required property string modelData
    property Bluetooth.KavoDebugController control

    objectName: "kavoCommand" + index
    text: modelData
    onClicked: control.press(index)
}
