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
            id: line
            required property int index
            required property string modelData
            // The lines sit in the list (a Repeater's delegates go to its parent): a delegate
            // cannot name the list's id under Qt 6.4's lint.
            readonly property LanguageChoiceList owner: parent as LanguageChoiceList
            objectName: "languageLine" + index
            width: owner ? owner.width : 0
            checked: !!owner && !!owner.model && owner.model.checked === index
            text: modelData
            onClicked: owner.model.choose(index)
        }
    }
}
