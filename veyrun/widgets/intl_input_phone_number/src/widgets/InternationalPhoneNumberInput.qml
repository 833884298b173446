import QtQuick
import QtQuick.Controls
import widgets.intl_input_phone_number

// The phone-number field with its country selector, always laid out left to right. Every
// decision is the `controller`'s (an InputWidgetState its owner made): the field forwards each
// user edit and takes the values the controller sets (cut, formatted or initial text).
Item {
    id: input

    required property InputWidgetState controller
    property font fieldFont
    property font labelFont
    // The field's decoration and the list's search field label.
    property string placeholderText
    property string searchPlaceholderText
    property int inputMethodHints: Qt.ImhDialableCharactersOnly
    property int horizontalAlignment: TextInput.AlignLeft
    readonly property alias field: field

    implicitWidth: 320
    implicitHeight: row.implicitHeight

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Row {
        id: row
        width: input.width
        layoutDirection: Qt.LeftToRight

        Column {
            id: beside
            visible: !input.controller.selectorInField
            SelectorButton {
                controller: input.controller
                labelFont: input.labelFont
                searchPlaceholderText: input.searchPlaceholderText
            }
            Item {
                width: 1
                height: input.controller.selectorBottomGap
            }
        }
        Item {
            visible: !input.controller.selectorInField
            width: input.controller.selectorFieldGap
            height: 1
        }

        Column {
            width: row.width - (beside.visible ? beside.width + input.controller.selectorFieldGap : 0)
            spacing: 4

            TextField {
                id: field
                objectName: "intl_text_input_key"
                width: parent.width
                font: input.fieldFont
                enabled: input.controller.enabled
                focus: false
                inputMethodHints: input.inputMethodHints
                placeholderText: input.placeholderText
                horizontalAlignment: input.horizontalAlignment
                verticalAlignment: TextInput.AlignVCenter
                leftPadding: inField.visible ? inField.width + 12 : 8
                onTextEdited: input.controller.edit(text, cursorPosition)

                SelectorButton {
                    id: inField
                    visible: input.controller.selectorInField
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    controller: input.controller
                    labelFont: input.labelFont
                    searchPlaceholderText: input.searchPlaceholderText
                }
            }
            Text {
                objectName: "intl_error_text"
                width: parent.width
                visible: text.length > 0
                text: input.controller.errorText
                textFormat: Text.PlainText
                color: "#d32f2f"
                font.pixelSize: 12
            }
        }
    }

    Connections {
        target: input.controller
        function onFieldValueSet() {
            field.text = input.controller.text
            field.cursorPosition = input.controller.caret
        }
    }
}
