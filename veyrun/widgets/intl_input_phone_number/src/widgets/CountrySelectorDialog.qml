import QtQuick
import QtQuick.Controls
import widgets.intl_input_phone_number

// The country list in a modal dialog; a tap outside closes it and picks nothing.
Dialog {
    id: dialog

    // The CountrySearchListModel of this opening, owned by the popup.
    property CountrySearchListModel listModel
    property string searchPlaceholderText

    objectName: "intlCountryDialog"
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 420) : 360
    height: parent ? parent.height * 0.8 : 480
    padding: 0

    CountrySearchListWidget {
        anchors.fill: parent
        model: dialog.listModel
        searchPlaceholderText: dialog.searchPlaceholderText
        onTapped: dialog.close()
    }
}
