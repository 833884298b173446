import QtQuick
import Veyrun.L10n

// The Wi-Fi country code of a scanner over the general settings. The form comes with the
// country-code form's own work; until then the slot is empty and the back arrow closes it.
BaseSettingsPage {
    id: area
    objectName: "areaSettingsPage"

    title: S.settingsPageWifiSettingsCountry
}
