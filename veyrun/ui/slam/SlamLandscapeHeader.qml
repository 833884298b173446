import QtQuick
import Veyrun.L10n
import QtQuick.Controls
import widgets
import ui.slam

// The work page's header in landscape: back, device name, the run state, the work time and
// the status items, device information and settings, over a dark gradient.
Item {
    id: header
    objectName: "slamLandscapeHeader"

    // A SlamStatusBarController.
    required property SlamStatusBarController status
    // The page's settings menu, shown on a phone.
    property Component settingsMenu: null
    property real topInset: 0
    property bool phone: UiDimens.isPhone

    readonly property real w: UiDimens.w

    implicitWidth: UiDimens.screenWidth
    implicitHeight: topInset + 56 * w

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.4) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Row {
        id: bar
        y: header.topInset
        width: parent.width
        height: 56 * header.w
        spacing: 6 * header.w

        ItemDelegate {
            id: backButton
            objectName: "landscapeHeaderBack"
            anchors.verticalCenter: parent.verticalCenter
            width: 44 * header.w
            height: width
            padding: 0
            background: Rectangle {
                radius: width / 2
                color: backButton.down ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
            }
            contentItem: Item {
                ReadingArrow {
                    anchors.centerIn: parent
                    width: 24 * header.w
                    height: width
                    source: Qt.resolvedUrl("../../widgets/qml/images/headback.png")
                }
            }
            ToolTip.visible: hovered
            ToolTip.text: ControlTexts.back
            onClicked: header.status.back()
        }

        Text {
            objectName: "landscapeHeaderName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, bar.width - backButton.width - group.width - infoButton.width
                            - settingsButton.width - 5 * bar.spacing)
            text: header.status.deviceName
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: "white"
            font.weight: Font.Medium
            font.pixelSize: 16 * UiDimens.sp
        }

        Flow {
            id: group
            objectName: "landscapeHeaderGroup"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10 * header.w
            SlamWorkState { status: header.status }
            SlamWorkTime { status: header.status }
            SlamStatusItems { status: header.status; vertical: false }
        }

        AbstractButton {
            id: infoButton
            objectName: "landscapeHeaderInfo"
            anchors.verticalCenter: parent.verticalCenter
            width: 44 * header.w
            height: width
            padding: 0
            contentItem: Image {
                source: "images/menu.svg"
                sourceSize.width: 64
                sourceSize.height: 64
                opacity: infoButton.down ? 0.6 : 1
            }
            ToolTip.visible: hovered
            ToolTip.text: S.deviceInfo
            onClicked: header.status.showDeviceInfo()
        }

        AbstractButton {
            id: settingsButton
            objectName: "landscapeHeaderSettings"
            anchors.verticalCenter: parent.verticalCenter
            width: 44 * header.w
            height: width
            padding: 0
            contentItem: Image {
                source: "../../widgets/qml/images/settings.svg"
                sourceSize.width: 64
                sourceSize.height: 64
                opacity: settingsButton.down ? 0.6 : 1
            }
            ToolTip.visible: hovered
            ToolTip.text: ControlTexts.settingsPage
            onClicked: header.status.openSettings(header.phone)
        }
    }

    SlamDialogAnimation {
        id: menu
        parent: Overlay.overlay
        phone: header.phone
        content: header.settingsMenu
    }

    Connections {
        target: header.status
        function onSettingsMenuRequested() { if (header.settingsMenu) menu.open() }
    }
}
