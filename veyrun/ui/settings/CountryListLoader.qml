import QtQuick
import Veyrun.L10n
import widgets.intl_input_phone_number
import ui.settings

// The country picker's list, made again at each opening: the searchable list of `listModel`,
// whose taps go out as `tapped`. Its own type, as the dialog (a Popup) is no item's parent.
Loader {
    property CountrySearchListModel listModel: null

    signal tapped()

    active: listModel !== null
    sourceComponent: CountrySearchListWidget {
        // The loader, as the list's parent: its properties are out of a loaded component's reach.
        readonly property CountryListLoader holder: parent as CountryListLoader
        model: holder.listModel
        searchPlaceholderText: S.loginPageFormSearchCountry
        onTapped: holder.tapped()
    }
}
