import QtQuick
import widgets

// The anti-flicker picker over a camera page: the choices with the current one selected; a
// confirm reports the text selected then.
Rectangle {
    id: picker
    objectName: "exposurePicker"

    property var choices: []
    property string current

    signal picked(string text)
    signal closed()

    color: "#80000000"

    MouseArea {
        anchors.fill: parent
    }
    // Made again at each opening, so the selection starts at the current value.
    Loader {
        anchors.centerIn: parent
        active: picker.visible
        sourceComponent: SelectorList {
            items: picker.choices
            value: picker.current
            // The list closes before it confirms: the owner hears the pick first.
            onCloseRoute: Qt.callLater(picker.closed)
            onConfirmed: (text) => picker.picked(text)
        }
    }
}
