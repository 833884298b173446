import QtQuick
import ui.projectList

// The synchronisation dialog alone over a page-coloured window, as the project list opens it.
Rectangle {
    color: "#FF14161F"

    SyncProgressDialog {
        anchors.fill: parent
        controller: syncDialog
    }
}
