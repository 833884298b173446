import QtQuick
import QtQuick.Controls
import widgets.intl_input_phone_number
import ui.settings

// The country picker of the Wi-Fi and country-code forms: the searchable list over the full
// width; a tap on a country picks it, a tap outside closes it and keeps the chosen country.
Popup {
    id: picker
    objectName: "countryPickerDialog"

    // The list of this opening, which hands a picked country to its form; none while closed.
    property CountrySearchListModel listModel: null
    property bool picked: false

    // Closed without a pick: the form keeps the country it had.
    signal dismissed()

    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    x: 0
    y: parent ? parent.height * 0.1 : 0
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.8 : 0
    padding: 0

    function show(list: CountrySearchListModel) {
        if (!list) return
        picked = false
        listModel = list
        open()
    }

    background: Rectangle { color: "white"; radius: 8 }
    contentItem: CountryListLoader {
        listModel: picker.listModel
        onTapped: {
            picker.picked = true
            picker.close()
        }
    }
    onClosed: {
        if (!picked) dismissed()
        listModel = null
    }
}
