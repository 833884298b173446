import QtQuick
import QtQuick.Controls

// A text button drawn from one of the shared button styles (appStyles.*ButtonStyle).
AbstractButton {
    id: button

    required property var buttonStyle

    implicitWidth: Math.max(buttonStyle.minWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(buttonStyle.minHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: buttonStyle.horizontalPadding
    rightPadding: buttonStyle.horizontalPadding
    topPadding: buttonStyle.verticalPadding
    bottomPadding: buttonStyle.verticalPadding
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        radius: button.buttonStyle.radius
        color: button.enabled ? button.buttonStyle.background : button.buttonStyle.disabledBackground
        border.width: button.buttonStyle.borderWidth
        border.color: button.buttonStyle.border
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.buttonStyle.text
            opacity: button.down ? 0.12 : 0
        }
    }

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: button.buttonStyle.text
        font.pixelSize: button.buttonStyle.fontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
