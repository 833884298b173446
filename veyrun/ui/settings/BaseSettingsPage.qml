import QtQuick
import widgets

// The frame of the settings screens: the header, the title and the content below it on the
// dark settings background.
Rectangle {
    id: frame

    // What the header's back arrow does: a PageHeaderController, the general settings' state
    // (it closes the page opened over it) or a form that asks about unsaved changes first.
    required property HeaderController headerController
    property string title
    // Shown beside the title (a fault indicator); none by default.
    property Component indicator: null
    default property alias content: body.data

    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    color: "#FF0F153E"

    PageHeader {
        id: header
        objectName: "settingsHeader"
        width: frame.width
        controller: frame.headerController
        phone: frame.phone
    }
    Row {
        id: titleText
        anchors.top: header.bottom
        // Anchored, so a right-to-left language puts it at the right.
        anchors.left: parent.left
        anchors.leftMargin: (frame.phone ? 15 : 51) * frame.w
        spacing: 8 * frame.w

        Text {
            objectName: "settingsTitle"
            text: frame.title
            textFormat: Text.PlainText
            color: "white"
            font.bold: true
            font.pixelSize: (frame.phone ? 26 : 36) * UiDimens.sp
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: frame.indicator
        }
    }
    Item {
        id: body
        objectName: "settingsContent"
        anchors.top: titleText.bottom
        anchors.topMargin: 16 * frame.w
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: frame.phone ? 0 : 51 * frame.w
        anchors.rightMargin: frame.phone ? 0 : 51 * frame.w
    }
}
