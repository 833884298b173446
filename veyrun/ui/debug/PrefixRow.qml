import QtQuick
import QtQuick.Controls
import ui.debug as Debug

// One prefix of a device model with its delete button.
Row {
    id: prefixRow
    required property string modelData
    required property int index
    property Debug.DebugPageController view
    property string deviceModel
    height: 32
    spacing: 8
    Rectangle {
        width: 16
        height: 16
        radius: 3
        color: "#3a4a8a"
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "prefixRow"
        width: prefixRow.width - 80
        anchors.verticalCenter: parent.verticalCenter
        text: prefixRow.modelData
        textFormat: Text.PlainText
    }
    ToolButton {
        objectName: "prefixDelete"
        anchors.verticalCenter: parent.verticalCenter
        text: "✕"
        palette.buttonText: "red"
        onClicked: prefixRow.view.deleteDeviceType(prefixRow.deviceModel, prefixRow.index)
    }
}
