import QtQuick
import QtQuick.Controls
import widgets as Widgets

// The shared text field: plain text, not obscured, validated once the user
// has typed. Its decoration (underline on a phone, filled outline otherwise)
// follows the screen class.
Column {
    id: field

    property alias text: input.text
    property string label
    property int maxLength: 32767
    // The caller's check: gets the text, answers an error text or "" when fine.
    property var validator: null
    property bool autofocus: false
    // The keyboard the field asks for (the motor-speed forms want decimal digits only).
    property int keyboardHints: Qt.ImhNone

    // The user changed the text (not a binding or the caller).
    signal edited(string text)

    readonly property var decoration: Widgets.AppStyles.inputDecoration
    readonly property string errorText: input.edited && validator ? validator.call(null, input.text) : ""

    // The form field's width where the caller sets none: 302 units on phones, 670 otherwise.
    width: Widgets.UiDimens.isPhone ? 302 : 670
    spacing: 2

    TextField {
        id: input
        objectName: "inputFieldText"

        property bool edited: false

        width: field.width
        focus: field.autofocus
        maximumLength: field.maxLength
        echoMode: TextInput.Normal
        inputMethodHints: field.keyboardHints
        placeholderText: field.label
        placeholderTextColor: field.decoration.hint
        font.pixelSize: Widgets.AppStyles.standardFontSize
        leftPadding: field.decoration.leftPadding
        rightPadding: field.decoration.rightPadding
        topPadding: field.decoration.outlined ? field.decoration.topPadding : 4
        bottomPadding: field.decoration.outlined ? field.decoration.bottomPadding : 4
        onTextEdited: {
            edited = true
            field.edited(text)
        }

        background: Rectangle {
            radius: field.decoration.outlined ? field.decoration.radius : 0
            color: field.decoration.filled ? field.decoration.fill : "transparent"
            border.width: field.decoration.outlined
                          ? (input.enabled ? field.decoration.borderWidth : field.decoration.disabledBorderWidth) : 0
            border.color: field.decoration.border

            Rectangle {
                objectName: "inputFieldUnderline"
                visible: !field.decoration.outlined
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: input.enabled ? field.decoration.borderWidth : field.decoration.disabledBorderWidth
                color: input.activeFocus ? field.decoration.focus : field.decoration.border
            }
        }
    }

    Text {
        objectName: "inputFieldError"
        visible: field.errorText !== ""
        width: field.width
        text: field.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "red"
        font.pixelSize: field.decoration.errorSize
    }
}
