import QtQuick
import "../../../widgets/qml"

// The name field of the add dialog; the form checks the name when the operator confirms and
// its message shows under the field.
Column {
    id: content

    property QtObject model: null

    spacing: 4

    InputField {
        id: field
        objectName: "gcpNameField"
        width: content.width
        text: content.model ? content.model.name : ""
        onTextChanged: if (content.model) content.model.name = text
    }
    Text {
        objectName: "gcpNameError"
        width: content.width
        visible: text !== ""
        text: content.model ? content.model.errorText : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "red"
        font.pixelSize: 12
    }
}
