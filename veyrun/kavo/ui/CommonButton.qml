import QtQuick
import "ThemeColor.js" as ThemeColor
import widgets

// The module's standard button: 40 units high across the width its margin leaves, white
// text on blue; disabled it is pale and takes no press.
Item {
    id: button

    property string text
    property real margin: 10 * UiDimens.w
    property bool enabled: true

    signal pressed()

    implicitHeight: 40 * UiDimens.w

    Rectangle {
        objectName: "commonButtonBox"
        anchors.fill: parent
        anchors.leftMargin: button.margin
        anchors.rightMargin: button.margin
        radius: 6 * UiDimens.w
        color: button.enabled ? ThemeColor.primary : ThemeColor.primaryDisabled
        opacity: area.pressed ? 0.85 : 1

        Text {
            anchors.centerIn: parent
            text: button.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14 * UiDimens.sp
        }
        MouseArea {
            id: area
            anchors.fill: parent
            enabled: button.enabled
            onClicked: button.pressed()
        }
    }
}
