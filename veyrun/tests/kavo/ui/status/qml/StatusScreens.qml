import QtQuick
import kavo.ui

// The status band in the dark band of the details page, and the main window's overlay with
// the floating status window as the app's root builds it.
Item {
    id: screens
    width: 375
    height: 667

    Rectangle {
        anchors.fill: parent
        color: "#F4FCFF"
    }

    Rectangle {
        objectName: "statusBand"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 90 + 24
        color: "#0E072B"
        StatusArea {
            objectName: "statusArea"
            anchors.fill: parent
            anchors.margins: 12
        }
    }

    Item {
        id: appOverlay
        objectName: "appOverlay"
        anchors.fill: parent
        Repeater {
            model: KavoStatusWindow.entryActive ? [KavoStatusWindow.entryId] : []
            delegate: StatusFloatingWindow {
                objectName: "floatingWindow"
                window: KavoStatusWindow
                entryId: modelData
            }
        }
    }
}
