import QtQuick
import ui.projectDetail

// The file section alone on the detail page's background, at the window's size.
Rectangle {
    color: "#FF14161F"

    ProjectFileListView {
        anchors.fill: parent
        anchors.margins: 16
        controller: fileListController
    }
}
