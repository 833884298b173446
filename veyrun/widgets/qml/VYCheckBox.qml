import QtQuick
import QtQuick.Controls
import widgets as Widgets

// The app's check box: flips its own state and reports the new value.
AbstractButton {
    id: box

    // The start value; later changes do not reset the box.
    property bool value: false

    signal changed(bool value)

    checkable: true
    implicitWidth: 30
    implicitHeight: 30
    padding: 6 * Widgets.UiDimens.w

    Component.onCompleted: checked = value

    contentItem: Image {
        source: box.checked ? "images/checkbox_hl.png" : "images/checkbox_none.png"
        fillMode: Image.PreserveAspectFit
    }

    // toggled comes after the flip, so this is the new value.
    onToggled: changed(checked)
}
