import QtQuick
import Kavo.L10n as Kavo
import kavo.ui

// The static station: the header over the working screen, on white. The page's controller
// starts with the page and reacts to the outcomes itself.
Rectangle {
    id: page

    readonly property StaticStationController controller: ReceiverPages.createStaticStation(page)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.staticMeasurement
    }

    WorkingPage {
        objectName: "workingPage"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        controller: page.controller
    }
}
