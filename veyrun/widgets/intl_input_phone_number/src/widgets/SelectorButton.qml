import QtQuick
import QtQuick.Controls
import widgets.intl_input_phone_number

// The country selector of a phone-number input: a drop-down in place, or a flat button that
// opens the country list in a dialog or a bottom sheet. `controller` is the input's
// InputWidgetState; a pick reaches it, a dismissed list changes nothing.
Item {
    id: selector

    required property InputWidgetState controller
    property font labelFont
    property string searchPlaceholderText
    // The flat button's face, null while another face shows.
    readonly property CountryButtonFace buttonFace: face.item as CountryButtonFace

    // The Loader's implicit size is its face's.
    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // Opens the list for one choice; the list and its search go with the popup.
    function openList() {
        const popup = (selector.controller.bottomSheet ? sheetComponent : dialogComponent)
                          .createObject(selector.Overlay.overlay, {
                              searchPlaceholderText: selector.searchPlaceholderText
                          })
        popup.listModel = selector.controller.searchList(popup)
        popup.closed.connect(() => popup.destroy())
        popup.open()
    }

    // The faces are made outside this file's scope: each takes the controller and the font as
    // its own properties, which the bindings below hand over.
    component ItemFace: CountryItem {
        property InputWidgetState controller

        flagSource: controller ? controller.selectedFlagSource : ""
        dialCodeText: controller ? controller.selectedDialCode : ""
        leadingGap: controller ? controller.leadingGap : 0
    }

    component DropdownFace: ComboBox {
        id: dropdown

        property InputWidgetState controller
        property font labelFont

        objectName: "intl_dropdown_key"
        flat: true
        model: controller ? controller.dropdownModel : null
        currentIndex: controller ? controller.selectedIndex : -1
        implicitContentWidthPolicy: ComboBox.ContentItemImplicitWidth
        contentItem: ItemFace {
            controller: dropdown.controller
            labelFont: dropdown.labelFont
        }
        popup.width: 180
        popup.height: 320
        // The entries take the label font from the popup, as controls inherit fonts.
        popup.font: labelFont
        // Wrapped by hand: Qt 6.4 makes no implicit Component inside an inline component.
        delegate: Component {
            ItemDelegate {
                id: entry

                required property string itemKey
                required property url flagSource
                required property string paddedDialCode

                objectName: itemKey
                width: ListView.view ? ListView.view.width : implicitWidth
                contentItem: CountryItem {
                    flagSource: entry.flagSource
                    dialCodeText: entry.paddedDialCode
                    leadingGap: 12
                    labelFont: entry.font
                }
            }
        }
        onActivated: index => controller.selectCountryAt(index)
    }

    Loader {
        id: face
        anchors.fill: parent
        sourceComponent: !selector.controller.dropdown ? buttonComponent
                         : selector.controller.selectorEnabled ? dropdownComponent
                         : itemComponent
    }
    Binding {
        target: face.item
        property: "controller"
        value: selector.controller
    }
    Binding {
        target: face.item
        property: "labelFont"
        value: selector.labelFont
    }
    Connections {
        target: selector.buttonFace
        function onClicked() { selector.openList() }
    }

    Component {
        id: itemComponent
        ItemFace {}
    }

    Component {
        id: buttonComponent
        CountryButtonFace {}
    }

    Component {
        id: dropdownComponent
        DropdownFace {}
    }

    Component {
        id: dialogComponent
        CountrySelectorDialog {}
    }

    Component {
        id: sheetComponent
        CountrySelectorSheet {}
    }
}
