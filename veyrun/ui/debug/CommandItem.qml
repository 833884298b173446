import QtQuick
import QtQuick.Controls
import ui.debug as Debug

// One command item: a heading, or a button that presses its row.
Item {
    id: command
    required property var modelData
    required property int index
    property Debug.DebugSlamGen2Controller view
    height: modelData.heading ? 36 : 44
    Text {
        visible: command.modelData.heading
        anchors.verticalCenter: parent.verticalCenter
        text: command.modelData.label
        textFormat: Text.PlainText
        font.pixelSize: 18
        font.bold: true
    }
    Button {
        objectName: "command_" + command.modelData.label
        visible: !command.modelData.heading
        enabled: command.modelData.enabled
        text: command.modelData.label
        onClicked: command.view.pressItem(command.index)
    }
}
