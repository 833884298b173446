import QtQuick
import widgets as Widgets

// The frame of a settings page: header, large title (and the device error
// indicator when given) and the content, at fixed places on the dark background.
Rectangle {
    id: layout

    // A PageHeaderController for the header's back button (no back callback).
    required property Widgets.HeaderController headerController
    property string title
    property Component errorState: null
    default property alias content: contentArea.data
    property bool phone: Widgets.UiDimens.isPhone
    // The screen's top inset; a desktop window has none.
    property real topInset: 0

    readonly property real w: Widgets.UiDimens.w

    color: "#FF0F153E"
    implicitWidth: Widgets.UiDimens.screenWidth
    implicitHeight: Widgets.UiDimens.screenHeight

    PageHeader {
        objectName: "layoutHeader"
        // Anchored, as the title: a right-to-left language puts them at the right.
        anchors.left: parent.left
        anchors.leftMargin: layout.phone ? 0 : 15 * layout.w
        y: layout.phone ? layout.topInset : 20 * Widgets.UiDimens.h
        width: layout.width
        controller: layout.headerController
        phone: layout.phone
    }

    Row {
        objectName: "layoutTitleRow"
        anchors.left: parent.left
        anchors.leftMargin: (layout.phone ? 15 : 51) * layout.w
        y: 88 * layout.w
        spacing: 0

        Text {
            objectName: "layoutTitle"
            text: layout.title
            textFormat: Text.PlainText
            color: "white"
            font.weight: Font.Bold
            font.pixelSize: (layout.phone ? 26 : 36) * Widgets.UiDimens.sp
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: layout.errorState
        }
    }

    Item {
        id: contentArea
        objectName: "layoutContent"
        y: 138 * layout.w
        width: layout.width
        height: Widgets.UiDimens.screenHeight - 90 * layout.w
    }
}
