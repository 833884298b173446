import QtQuick
import widgets as Widgets

// The line between VYTextButton rows, on the same dark panel colour.
Rectangle {
    implicitHeight: Math.max(1, Widgets.UiDimens.h)
    color: Widgets.AppStyles.vyColorTextBg

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        color: Qt.rgba(0xE1 / 255, 0xE4 / 255, 0xEB / 255, 51 / 255)
    }
}
