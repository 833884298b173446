import QtQuick
import Veyrun.L10n
import widgets
import ui.settings

// The Wi-Fi settings of a scanner over the general settings: the Wi-Fi form, whose back
// decides whether to ask about unsaved changes before the page closes.
BaseSettingsPage {
    id: wifi
    objectName: "wifiSettingsPage"

    // The scanner, and what closes this page: its back() (the general settings' state, or the
    // command page's action for its Wi-Fi dialog).
    property SlamDevice device
    property HeaderController closer
    readonly property WifiConfigController form: SettingsPages.wifiConfig(device, wifi)

    title: S.settingsPageWifiSettings
    headerController: form ? form : closer

    WifiConfigForm {
        anchors.fill: parent
        form: wifi.form
    }
    Connections {
        target: wifi.form
        // After the form's own signal has returned: closing takes this page away.
        function onCloseRequested() { Later.call(() => wifi.closer.back()) }
    }
}
