import QtQuick
import widgets

// The line between settings rows, on the row colour so rows and lines read as one panel.
Rectangle {
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(1, UiDimens.h)
    color: AppStyles.vyColorTextBg

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 16 * UiDimens.w
        anchors.rightMargin: 16 * UiDimens.w
        color: Qt.rgba(0xE1 / 255, 0xE4 / 255, 0xEB / 255, 0.2)
    }
}
