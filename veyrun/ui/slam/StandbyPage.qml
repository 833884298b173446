import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.slam
import ui.capture

// The stand-by page of a connected scanner that is not working: the model's picture, and
// while connected the test-shot button and "Start work". Phones stack both at the bottom
// centre; tablets and desktops lay them along the bottom.
Rectangle {
    id: page
    objectName: "standbyPage"

    // A StandbyPageState.
    required property StandbyPageState pageState
    property bool phone: UiDimens.isPhone

    readonly property real w: UiDimens.w
    readonly property StandByController standBy: pageState ? pageState.standBy : null
    readonly property CaptureController shot: pageState ? pageState.capture : null
    readonly property bool connected: standBy ? standBy.isConnected : false
    // Right-to-left languages put the test shot at the right and "Start work" at the left.
    readonly property bool mirrored: LayoutMirroring.enabled

    color: "#0B1220"

    Image {
        objectName: "standbyBackground"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: page.phone ? parent.height : implicitHeight * width / Math.max(1, implicitWidth)
        source: page.pageState ? (page.phone ? page.pageState.background : page.pageState.padBackground) : ""
        fillMode: page.phone ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        opacity: page.connected ? 1 : 0.35
    }

    CaptureShotButton {
        id: shotButton
        visible: page.connected
        diameter: (page.phone ? 120 : 168) * page.w
        loading: page.shot ? page.shot.isLoading : false
        x: page.phone ? (page.width - width) / 2
                      : page.mirrored ? page.width - width - 40 * page.w : 40 * page.w
        y: page.phone ? startButton.y - height - 24 * page.w : page.height - height - 40 * page.w
        onClicked: page.pageState.toCapture()
    }

    Button {
        id: startButton
        objectName: "standbyStartWork"
        visible: page.connected
        width: (page.phone ? 240 : 220) * page.w
        height: 48 * page.w
        x: page.phone ? (page.width - width) / 2
                      : page.mirrored ? 40 * page.w : page.width - width - 40 * page.w
        y: page.phone ? page.height - height - 40 * page.w
                      : shotButton.y + (shotButton.height - height) / 2
        text: S.deviceControlTestStartWork
        font.pixelSize: 16 * UiDimens.sp
        contentItem: Text {
            text: startButton.text
            font: startButton.font
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: startButton.down ? "#0088D1" : "#00A9FF"
        }
        onClicked: page.pageState.startWork()
    }
}
