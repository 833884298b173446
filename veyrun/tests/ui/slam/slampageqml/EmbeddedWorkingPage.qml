import QtQuick
import ui.slam

// A screen of its own that shows the work page's working view over the controller it has
// registered, as the diagnostics' stream test does.
Item {
    id: host
    objectName: "embeddedHost"
    anchors.fill: parent

    SlamWorkingPage {
        anchors.fill: parent
        slam: SlamPages.embed(host)
    }
}
