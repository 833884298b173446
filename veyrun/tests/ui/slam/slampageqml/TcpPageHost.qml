import QtQuick
import ui.debug

// The diagnostics' TCP stream page on its own, as the route lays it out.
Item {
    objectName: "tcpHost"
    anchors.fill: parent

    SlamTcpPage {
        anchors.fill: parent
    }
}
