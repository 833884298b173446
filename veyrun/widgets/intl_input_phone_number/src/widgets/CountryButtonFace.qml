import QtQuick
import QtQuick.Controls
import widgets.intl_input_phone_number

// The selector's flat button face: the selected country, a tap opens the list. Its
// SelectorButton hands it the controller and the font.
Button {
    id: button

    property InputWidgetState controller
    property font labelFont

    objectName: "intl_dropdown_key"
    flat: true
    padding: 0
    horizontalPadding: 0
    verticalPadding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: Math.max(implicitContentHeight, 40)
    enabled: controller ? controller.selectorEnabled : false
    background: Item {}
    contentItem: CountryItem {
        flagSource: button.controller ? button.controller.selectedFlagSource : ""
        dialCodeText: button.controller ? button.controller.selectedDialCode : ""
        leadingGap: button.controller ? button.controller.leadingGap : 0
        labelFont: button.labelFont
    }
}
