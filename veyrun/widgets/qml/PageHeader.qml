import QtQuick

// A page's header: the guarded back button, then an empty title row.
Item {
    id: header

    // A PageHeaderController; it decides whether the tap closes the route.
    required property QtObject controller
    property bool phone: uiDimens.isPhone
    readonly property real w: uiDimens.w

    implicitWidth: uiDimens.screenWidth
    implicitHeight: 50 * w

    Row {
        anchors.fill: parent
        leftPadding: header.phone ? 0 : 20 * header.w

        HeaderBackButton {
            id: backButton
            objectName: "pageHeaderBack"
            controller: header.controller
            phone: header.phone
        }

        Text {
            width: header.width - backButton.width - parent.leftPadding
            height: parent.height
            text: ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16 * uiDimens.sp
            verticalAlignment: Text.AlignVCenter
        }
    }
}
