import QtQuick
import widgets as Widgets

// The "Send" suffix of a code field, on its ValidateCodeSuffixController.
Text {
    id: suffix
    objectName: "validateCodeSuffix"

    // A ValidateCodeSuffixController: label, dimming and count-down are its.
    required property Widgets.ValidateCodeSuffixController controller
    property bool phone: Widgets.UiDimens.isPhone

    text: controller.label
    textFormat: Text.PlainText
    color: controller.dimmed ? Qt.rgba(0x40 / 255, 0x76 / 255, 1, 153 / 255) : "#4076FF"
    font.weight: Font.Medium
    font.pixelSize: (phone ? 13 : 17) * Widgets.UiDimens.sp

    MouseArea {
        anchors.fill: parent
        onClicked: suffix.controller.send()
    }
}
