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

    implicitWidth: face.item ? face.item.implicitWidth : 0
    implicitHeight: face.item ? face.item.implicitHeight : 0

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

    Loader {
        id: face
        anchors.fill: parent
        sourceComponent: !selector.controller.dropdown ? buttonComponent
                         : selector.controller.selectorEnabled ? dropdownComponent
                         : itemComponent
    }

    Component {
        id: itemComponent
        CountryItem {
            flagSource: selector.controller.selectedFlagSource
            dialCodeText: selector.controller.selectedDialCode
            leadingGap: selector.controller.leadingGap
            labelFont: selector.labelFont
        }
    }

    Component {
        id: buttonComponent
        Button {
            objectName: "intl_dropdown_key"
            flat: true
            padding: 0
            horizontalPadding: 0
            verticalPadding: 0
            implicitWidth: implicitContentWidth
            implicitHeight: Math.max(implicitContentHeight, 40)
            enabled: selector.controller.selectorEnabled
            background: Item {}
            contentItem: CountryItem {
                flagSource: selector.controller.selectedFlagSource
                dialCodeText: selector.controller.selectedDialCode
                leadingGap: selector.controller.leadingGap
                labelFont: selector.labelFont
            }
            onClicked: selector.openList()
        }
    }

    Component {
        id: dropdownComponent
        ComboBox {
            id: dropdown
            objectName: "intl_dropdown_key"
            flat: true
            model: selector.controller.dropdownModel
            currentIndex: selector.controller.selectedIndex
            implicitContentWidthPolicy: ComboBox.ContentItemImplicitWidth
            contentItem: CountryItem {
                flagSource: selector.controller.selectedFlagSource
                dialCodeText: selector.controller.selectedDialCode
                leadingGap: selector.controller.leadingGap
                labelFont: selector.labelFont
            }
            popup.width: 180
            popup.height: 320
            delegate: ItemDelegate {
                required property string itemKey
                required property url flagSource
                required property string paddedDialCode
                objectName: itemKey
                width: ListView.view ? ListView.view.width : implicitWidth
                contentItem: CountryItem {
                    flagSource: parent.flagSource
                    dialCodeText: parent.paddedDialCode
                    leadingGap: 12
                    labelFont: selector.labelFont
                }
            }
            onActivated: index => selector.controller.selectCountryAt(index)
        }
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
