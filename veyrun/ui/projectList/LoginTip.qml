import QtQuick

// The sign-in hint under the list's header; a tap opens the sign-in page.
Rectangle {
    id: tip

    property string text
    readonly property bool phone: uiDimens.isPhone

    signal tapped()

    width: 150 * uiDimens.w
    height: 20 * uiDimens.w
    color: phone ? "#1A2A6C" : "transparent"
    // Qt 6.4 rounds every corner alike.
    radius: phone ? 8 * uiDimens.w : 0

    Text {
        objectName: "loginTipText"
        anchors.centerIn: parent
        text: tip.text
        textFormat: Text.PlainText
        color: "#3F67FF"
        font.pixelSize: (tip.phone ? 12 : 14) * uiDimens.sp
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tip.tapped()
    }
}
