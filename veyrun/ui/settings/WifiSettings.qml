import QtQuick
import Veyrun.L10n

// The Wi-Fi settings of a scanner over the general settings. The form comes with the Wi-Fi
// form's own work; until then the slot is empty and the back arrow closes the page.
BaseSettingsPage {
    id: wifi
    objectName: "wifiSettingsPage"

    title: S.settingsPageWifiSettings
}
