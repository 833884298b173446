import QtQuick
import widgets as Widgets

// A page's header: the guarded back button, then an empty title row.
Item {
    id: header

    // A PageHeaderController, or a page's own controller (the device settings pages hand
    // theirs); it decides whether the tap closes the route.
    required property Widgets.HeaderController controller
    property bool phone: Widgets.UiDimens.isPhone
    readonly property real w: Widgets.UiDimens.w

    implicitWidth: Widgets.UiDimens.screenWidth
    implicitHeight: 50 * w

    Row {
        id: row
        anchors.fill: parent
        // A margin, not the row's padding: it turns to the right with a right-to-left layout.
        anchors.leftMargin: header.phone ? 0 : 20 * header.w

        HeaderBackButton {
            id: backButton
            objectName: "pageHeaderBack"
            controller: header.controller
            phone: header.phone
        }

        Text {
            width: row.width - backButton.width
            height: parent.height
            text: ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16 * Widgets.UiDimens.sp
            verticalAlignment: Text.AlignVCenter
        }
    }
}
