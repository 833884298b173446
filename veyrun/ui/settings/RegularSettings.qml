import QtQuick
import Veyrun.L10n
import widgets
import ui.settings

// The route page "/settings": the general settings of one scanner, and the pages its entries
// open over it.
Item {
    id: page
    objectName: "regularSettingsPage"

    property SlamDevice device
    property bool shouldLeadWifi: false
    readonly property RegularSettingsController settings:
        SettingsPages.regular(device, shouldLeadWifi, page)

    implicitWidth: UiDimens.screenWidth
    implicitHeight: UiDimens.screenHeight

    BaseSettingsPage {
        anchors.fill: parent
        headerController: ControlFactory.pageHeader(page)
        title: S.settingsPage

        Column {
            objectName: "settingsEntries"
            visible: page.settings !== null
            width: parent.width

            SettingButton {
                objectName: "entry_name"
                iconSource: "images/icon_device.svg"
                label: S.settingsPageDeviceName
                valueText: page.settings ? page.settings.nameText : ""
                onPressed: page.settings.pressName()
            }
            SettingDivider { visible: cameraPellar.visible }
            SettingButton {
                id: cameraPellar
                objectName: "entry_camera_pellar"
                visible: page.settings ? page.settings.showPellarCamera : false
                iconSource: "images/icon_camera.svg"
                label: S.settingsPageDeviceCameraParams
                valueText: page.settings ? page.settings.cameraValueText : ""
                onPressed: page.settings.pressCamera()
            }
            SettingDivider { visible: rtk.visible }
            SettingButton {
                id: rtk
                objectName: "entry_rtk"
                visible: page.settings ? page.settings.showRtk : false
                iconSource: "images/icon_rtk.svg"
                label: S.settingsPageDeviceRtk
                onPressed: page.settings.pressRtk()
            }
            SettingDivider { visible: cameraGen2.visible }
            SettingButton {
                id: cameraGen2
                objectName: "entry_camera"
                visible: page.settings ? page.settings.showGen2Camera : false
                iconSource: "images/icon_camera.svg"
                label: S.settingsPageDeviceCameraParams
                onPressed: page.settings.pressCamera()
            }
            SettingDivider { visible: wifi.visible }
            SettingButton {
                id: wifi
                objectName: "entry_wifi"
                visible: page.settings ? page.settings.showWifi : false
                iconSource: "images/icon_settings_wifi.svg"
                label: S.settingsPageWifiSettings
                onPressed: page.settings.pressWifi()
            }
            SettingDivider { visible: country.visible }
            SettingButton {
                id: country
                objectName: "entry_countryCode"
                visible: page.settings ? page.settings.showCountryCode : false
                iconSource: "images/icon_flag.svg"
                label: S.settingsPageWifiSettingsCountry
                onPressed: page.settings.pressCountryCode()
            }
            SettingDivider { visible: format.visible }
            SettingButton {
                id: format
                objectName: "entry_format"
                visible: page.settings ? page.settings.showFormat : false
                iconSource: "images/icon_sdcard.svg"
                label: S.sorvikControlFormat
                showArrow: false
                onPressed: page.settings.pressFormat()
            }
            SettingDivider {}
            SettingButton {
                objectName: "entry_pointCloud"
                iconSource: "images/icon_settings_model.svg"
                label: S.settingsPointCloud
                onPressed: page.settings.pressPointCloud()
            }
            SettingDivider { visible: firmware.visible }
            SettingButton {
                id: firmware
                objectName: "entry_firmware"
                visible: page.settings ? page.settings.showFirmware : false
                iconSource: "images/icon_upgrade.svg"
                label: S.settingsPageDeviceUpgrade
                showDot: page.settings ? page.settings.showUpdateDot : false
                onPressed: page.settings.pressFirmware()
            }
        }
    }

    // The pages the entries open over this one; each one's back arrow closes it (the Wi-Fi and
    // country-code forms first ask about unsaved changes). Each reads this page through its
    // loader's parent, as the page's id is out of a loaded component's reach.
    Loader {
        anchors.fill: parent
        active: page.settings ? page.settings.subPage === "wifi" : false
        sourceComponent: WifiSettings {
            readonly property RegularSettings host: parent.parent as RegularSettings
            device: host.device
            closer: host.settings
        }
    }
    Loader {
        anchors.fill: parent
        active: page.settings ? page.settings.subPage === "countryCode" : false
        sourceComponent: AreaSettings {
            readonly property RegularSettings host: parent.parent as RegularSettings
            device: host.device
            closer: host.settings
        }
    }
    Loader {
        anchors.fill: parent
        active: page.settings ? page.settings.pointCloudPage !== null : false
        sourceComponent: PointCloudSettings {
            readonly property RegularSettings host: parent.parent as RegularSettings
            headerController: host.settings
            controller: host.settings.pointCloudPage
        }
    }
    Loader {
        anchors.fill: parent
        active: page.settings ? page.settings.cameraPage !== null : false
        sourceComponent: CameraSettings {
            readonly property RegularSettings host: parent.parent as RegularSettings
            headerController: host.settings
            controller: host.settings.cameraPage
        }
    }
    Loader {
        anchors.fill: parent
        active: page.settings ? page.settings.sorvikCamera !== null : false
        sourceComponent: SorvikCameraSettings {
            readonly property RegularSettings host: parent.parent as RegularSettings
            headerController: host.settings
            controller: host.settings.sorvikCamera
        }
    }

    RenameDialog {
        anchors.fill: parent
        visible: page.settings ? page.settings.renameOpen : false
        settings: page.settings
    }
}
