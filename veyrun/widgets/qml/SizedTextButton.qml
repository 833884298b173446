import QtQuick
import QtQuick.Controls
import widgets as Widgets

// A wide rounded text button; disabled until a press action is given.
Button {
    id: button

    // Called on press; without it the button is disabled.
    property var pressAction: null
    property bool phone: Widgets.UiDimens.isPhone
    readonly property real w: Widgets.UiDimens.w
    // Replaces the default background when set; a set `width` replaces the default width.
    property var color: undefined

    readonly property color defaultColor: phone ? "transparent" : "#FF3F67FF"

    enabled: pressAction !== null && pressAction !== undefined
    implicitWidth: (phone ? 302 : 670) * w
    topPadding: 10 * Widgets.UiDimens.h
    bottomPadding: 10 * Widgets.UiDimens.h

    background: Rectangle {
        radius: (button.phone ? 10 : 60) * button.w
        color: button.color !== undefined ? button.color : button.defaultColor
        opacity: button.enabled ? 1 : 0.5
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Behavior on color { ColorAnimation { duration: 300 } }
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: (button.phone ? 16 : 20) * Widgets.UiDimens.sp
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    // Through call(): the action is a property holding a function.
    onClicked: pressAction.call(null)
}
