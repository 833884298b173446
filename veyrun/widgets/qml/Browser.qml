import QtQuick
import widgets as Widgets

// The web page screen: the page's title as heading and its address, which
// the system's browser shows (there is no web engine in the app). The address
// goes to the browser once when the page opens; a tap on it sends it again.
BaseLayout {
    id: page

    // A BrowserController (controls.browser(url, title, owner)).
    required property Widgets.BrowserController controller

    title: controller.title

    Text {
        id: address
        objectName: "browserAddress"
        x: (page.phone ? 15 : 51) * page.w
        width: page.width - 2 * x
        text: page.controller.url
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        color: page.controller.canOpen ? "#FF8FA8FF" : Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: 16 * Widgets.UiDimens.sp
        font.underline: page.controller.canOpen

        MouseArea {
            anchors.fill: parent
            enabled: page.controller.canOpen
            cursorShape: Qt.PointingHandCursor
            onClicked: page.controller.open()
        }
    }

    Component.onCompleted: controller.open()
}
