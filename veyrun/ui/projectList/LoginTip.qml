import QtQuick
import widgets

// The sign-in hint under the list's header; a tap opens the sign-in page.
Rectangle {
    id: tip

    property string text
    readonly property bool phone: UiDimens.isPhone

    signal tapped()

    width: 150 * UiDimens.w
    height: 20 * UiDimens.w
    color: phone ? "#1A2A6C" : "transparent"
    // Qt 6.4 rounds every corner alike.
    radius: phone ? 8 * UiDimens.w : 0

    Text {
        objectName: "loginTipText"
        anchors.centerIn: parent
        text: tip.text
        textFormat: Text.PlainText
        color: "#3F67FF"
        font.pixelSize: (tip.phone ? 12 : 14) * UiDimens.sp
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tip.tapped()
    }
}
