import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.slam

// The menu's regular settings: renaming the scanner.
Item {
    id: menu

    // The work page's SlamPageController.
    property SlamPageController workPage: null

    signal renameAsked()

    Button {
        id: row
        objectName: "deviceNameRow"
        width: parent.width
        height: 48 * UiDimens.w
        onClicked: menu.renameAsked()
        background: Rectangle { color: row.down ? "#3a3a3a" : "#262626"; radius: 6 * UiDimens.w }
        contentItem: Item {
            Image {
                anchors.verticalCenter: parent.verticalCenter
                x: 8 * UiDimens.w
                width: 24 * UiDimens.w
                height: 24 * UiDimens.w
                source: "images/icon_device.webp"
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                // 10 past the icon's right edge.
                x: (8 + 24 + 10) * UiDimens.w
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 14 * UiDimens.sp
                text: S.settingsPageDeviceName
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 8 * UiDimens.w
                width: 14 * UiDimens.w
                height: 14 * UiDimens.w
                source: "images/icon_forward.svg"
            }
        }
    }
}
