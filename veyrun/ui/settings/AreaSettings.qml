import QtQuick
import Veyrun.L10n
import widgets
import ui.settings

// The Wi-Fi country code of a scanner over the general settings: the country-code form, whose
// back decides whether to ask about unsaved changes before the page closes.
BaseSettingsPage {
    id: area
    objectName: "areaSettingsPage"

    // The scanner, and what closes this page: its back() (the general settings' state).
    property SlamDevice device
    property HeaderController closer
    readonly property AreaCodeController form: SettingsPages.areaCode(device, area)

    title: S.settingsPageWifiSettingsCountry
    headerController: form ? form : closer

    AreaCodeForm {
        anchors.fill: parent
        form: area.form
    }
    Connections {
        target: area.form
        // After the form's own signal has returned: closing takes this page away.
        function onCloseRequested() { Later.call(() => area.closer.back()) }
    }
}
