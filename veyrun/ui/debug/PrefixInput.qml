import QtQuick
import QtQuick.Controls
import ui.debug as Debug
import widgets

// The add dialog's form: one field, checked while the operator types; its message shows
// under the field.
Item {
    id: content

    property Debug.PrefixForm model: null

    implicitWidth: 200 * UiDimens.w
    implicitHeight: 50 * UiDimens.h + error.height

    TextField {
        id: field
        objectName: "prefixField"
        width: 100 * UiDimens.w
        focus: true
        placeholderText: content.model ? content.model.hint : ""
        text: content.model ? content.model.text : ""
        onTextEdited: if (content.model) content.model.text = text
        Component.onCompleted: forceActiveFocus()
    }
    Text {
        id: error
        objectName: "prefixError"
        anchors.top: field.bottom
        width: content.width
        visible: text !== ""
        text: content.model ? content.model.errorText : ""
        textFormat: Text.PlainText
        color: "red"
        font.pixelSize: 12
    }
}
