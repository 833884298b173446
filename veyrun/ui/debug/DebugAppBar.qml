import QtQuick
import QtQuick.Controls
import ui.debug as Debug
import widgets

// The diagnostics pages' app bar: a back button and the page's title on the dark surface.
Rectangle {
    id: bar

    property string title

    height: 56
    color: "#0a0f2e"

    ToolButton {
        id: back
        objectName: "debugBack"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        palette.buttonText: "white"
        contentItem: ReadingArrow { implicitWidth: 28; implicitHeight: 28; color: back.palette.buttonText }
        onClicked: Debug.DiagnosticsPages.back()
    }
    Text {
        objectName: "debugTitle"
        anchors.left: back.right
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 20
    }
}
