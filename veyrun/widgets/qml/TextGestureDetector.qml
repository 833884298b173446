import QtQuick
import widgets as Widgets

// A tappable grey text, dimmed while pressed.
Text {
    id: label

    property bool phone: Widgets.UiDimens.isPhone

    signal tap()

    textFormat: Text.PlainText
    color: tapArea.pressed ? Qt.rgba(0x33 / 255, 0x33 / 255, 0x33 / 255, 153 / 255) : "#333333"
    font.pixelSize: (phone ? 13 : 16) * Widgets.UiDimens.sp

    MouseArea {
        id: tapArea
        anchors.fill: parent
        onClicked: label.tap()
    }
}
