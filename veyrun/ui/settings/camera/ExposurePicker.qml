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
            // The picker, through the loader: its id is out of a loaded component's reach.
            readonly property ExposurePicker host: parent.parent as ExposurePicker
            items: host.choices
            value: host.current
            // The list closes before it confirms: the owner hears the pick first.
            onCloseRoute: Later.call(() => host.closed())
            onConfirmed: (text) => host.picked(text)
        }
    }
}
