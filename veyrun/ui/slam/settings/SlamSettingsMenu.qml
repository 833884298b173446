import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import widgets
import ui.slam

// The work page's settings menu: a panel from the middle to the right edge with a rail of
// page buttons and the shown page; it reopens on the page chosen last.
Item {
    id: menu
    objectName: "slamSettingsMenu"

    // A SlamSettingsController and the work page's SlamPageController.
    property SlamSettingsController controller: null
    property SlamPageController workPage: null
    // The preview page's panel and the Wi-Fi page, as the work page gives them; they read the
    // page's state and scanner from their loaders.
    property Component previewPage: null
    property Component wifiPage: null
    property SlamPageState slam: null
    property SlamDevice device
    readonly property real railWidth: 44 * UiDimens.w * (UiDimens.isTablet ? 1.3 : 1)

    signal closeAsked()
    signal renameAsked()

    anchors.fill: parent

    component RailButton: Button {
        id: rail
        property int index
        property string iconSource
        property SlamSettingsController controller
        property real side
        objectName: "settingsRail" + index
        width: side
        height: side
        enabled: controller !== null && controller.page !== index
        onClicked: rail.controller.toPage(index)
        background: Rectangle { color: rail.enabled ? "transparent" : Qt.rgba(1, 1, 1, 0.12) }
        contentItem: Image {
            source: rail.iconSource
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 72
            sourceSize.height: 72
        }
    }
    component PageFrame: ColumnLayout {
        id: frame
        property string title
        default property alias body: holder.data
        spacing: 10 * UiDimens.w
        Text {
            Layout.fillWidth: true
            color: "white"
            font.bold: true
            font.pixelSize: 20 * UiDimens.sp
            text: frame.title
        }
        Item {
            id: holder
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    Row {
        id: panel
        objectName: "settingsPanel"
        x: menu.width / 2 - 44 * UiDimens.w
        width: menu.width - x
        height: menu.height

        Rectangle {
            width: menu.railWidth
            height: parent.height
            color: Qt.rgba(0, 0, 0, 0.92)
            Column {
                y: 48 * UiDimens.w
                // The pages' rebuild follows the controller's page.
                RailButton {
                    index: 0
                    iconSource: "images/icon_settings.webp"
                    controller: menu.controller
                    side: menu.railWidth
                }
                RailButton {
                    index: 1
                    iconSource: "images/icon_settings_model.svg"
                    controller: menu.controller
                    side: menu.railWidth
                }
                RailButton {
                    index: 2
                    iconSource: "images/icon_settings_wifi.webp"
                    controller: menu.controller
                    side: menu.railWidth
                }
            }
        }
        Rectangle {
            width: panel.width - menu.railWidth
            height: parent.height
            color: Qt.rgba(0, 0, 0, 0.92)
            Rectangle { width: 1; height: parent.height; color: Qt.rgba(1, 1, 1, 0.24) }

            StackLayout {
                objectName: "settingsPages"
                anchors.fill: parent
                anchors.margins: 12 * UiDimens.w
                anchors.topMargin: 36 * UiDimens.w
                currentIndex: menu.controller ? menu.controller.page : 0

                PageFrame {
                    objectName: "settingsRegularPage"
                    title: S.settingsPageRegularSettings
                    RegularMenu {
                        anchors.fill: parent
                        workPage: menu.workPage
                        onRenameAsked: menu.renameAsked()
                    }
                }
                PageFrame {
                    objectName: "settingsPreviewPage"
                    title: S.settingsPreview
                    WorkPartLoader {
                        anchors.fill: parent
                        slam: menu.slam
                        device: menu.device
                        sourceComponent: menu.previewPage
                    }
                }
                PageFrame {
                    objectName: "settingsWifiPage"
                    title: S.settingsPageWifiSettings
                    WorkPartLoader {
                        anchors.fill: parent
                        slam: menu.slam
                        device: menu.device
                        sourceComponent: menu.wifiPage
                    }
                }
            }
        }
    }

    Button {
        objectName: "settingsClose"
        anchors.right: parent.right
        anchors.rightMargin: 5 * UiDimens.w
        y: 5 * UiDimens.w
        width: 36 * UiDimens.w
        height: 36 * UiDimens.w
        flat: true
        onClicked: menu.closeAsked()
        background: Item {}
        contentItem: Image { source: "images/icon_close.svg" }
    }
}
