import QtQuick
import ui.projectList

// The download dialog alone over a page-coloured window, as the project list opens it.
Rectangle {
    color: "#FF14161F"

    DownloadProgressDialog {
        anchors.fill: parent
        controller: downloadDialog
    }
}
