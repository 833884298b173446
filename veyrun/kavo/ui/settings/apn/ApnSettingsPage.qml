import QtQuick
import Kavo.L10n as Kavo
import kavo.ui
import "../../ThemeColor.js" as ThemeColor

// The access point the receiver's modem uses: the header over the APN form. The page's
// controller reads the receiver once, when the page opens.
Rectangle {
    id: page

    readonly property ApnSettingsController controller: ReceiverPages.createApnSettings(page)

    color: ThemeColor.background

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.apn
    }

    ApnSettingForm {
        objectName: "apnSettingForm"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        controller: page.controller
    }
}
