import QtQuick
import QtQuick.Controls
import widgets as Widgets

// A white back arrow that closes the current route at once.
ItemDelegate {
    id: button
    objectName: "backCloseBtn"

    // The tooltip; a click asks the page to close (a page header's close(), or the capture
    // page's own), through the button's clicked signal.
    property string tip

    readonly property real w: Widgets.UiDimens.w

    // Whole pixels, as the arrow: at either edge it then stands the same, seen in a mirror.
    width: Math.round(60 * w)
    height: width
    padding: 0

    background: Rectangle {
        radius: 25 * button.w
        color: button.down ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
    }

    contentItem: Item {
        ReadingArrow {
            anchors.centerIn: parent
            width: Math.round(30 * button.w)
            height: width
            color: "white"
        }
    }

    ToolTip.visible: hovered
    ToolTip.text: button.tip
}
