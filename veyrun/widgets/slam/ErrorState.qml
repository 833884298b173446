import QtQuick
import widgets as Widgets

// The fault indicator beside a title: a red warning icon, visible while its state reports a
// fault; a tap lists the faults in a dialog.
Item {
    id: indicator

    // An ErrorStateController, or null for no indicator.
    property Widgets.ErrorStateController controller

    implicitWidth: 28 * Widgets.UiDimens.w
    implicitHeight: 28 * Widgets.UiDimens.w

    Image {
        objectName: "errorStateIcon"
        anchors.fill: parent
        visible: indicator.controller ? indicator.controller.isShown : false
        source: "images/icon_warning.svg"
        sourceSize.width: 64
        sourceSize.height: 64

        MouseArea {
            anchors.fill: parent
            onClicked: indicator.controller.showErrors()
        }
    }
}
