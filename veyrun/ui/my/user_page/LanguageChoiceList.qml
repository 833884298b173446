import QtQuick
import QtQuick.Controls
import ui.login

// The language dialog's own part: one radio line per selectable language in its own name.
Column {
    id: list

    property LanguageChoice model: null

    Repeater {
        model: list.model ? list.model.names : []
        delegate: RadioButton {
            required property int index
            required property string modelData
            objectName: "languageLine" + index
            width: list.width
            checked: !!list.model && list.model.checked === index
            text: modelData
            onClicked: list.model.choose(index)
        }
    }
}
