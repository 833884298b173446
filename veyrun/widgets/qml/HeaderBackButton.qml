import QtQuick
import QtQuick.Controls
import widgets as Widgets

// The back button of the page headers: "images/headback.png" in a 50 × 50 w
// tap area; the controller's guard decides whether a tap counts.
ItemDelegate {
    id: backButton

    // The header's controller: its back() takes the tap.
    required property Widgets.HeaderController controller
    property bool phone: Widgets.UiDimens.isPhone
    readonly property real w: Widgets.UiDimens.w

    width: 50 * w
    height: 50 * w
    padding: 0

    background: Rectangle {
        radius: 50 * backButton.w
        color: backButton.down ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
    }
    contentItem: Item {
        ReadingArrow {
            anchors.centerIn: parent
            source: Qt.resolvedUrl("images/headback.png")
            width: (backButton.phone ? 48 : 74) * backButton.w
            height: width
        }
    }

    ToolTip.visible: hovered
    ToolTip.text: controller.backTip
    onClicked: controller.back()
}
