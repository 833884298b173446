import QtQuick
import kavo.ui
import widgets

// The select dialog's list: one 45-unit row per project, the last tapped one marked.
Column {
    id: list

    property ProjectSelectState content

    objectName: "projectSelectList"
    width: parent ? parent.width : 0

    Repeater {
        model: list.content ? list.content.names : []
        DialogSelectItem {
            required index
            required property string modelData
            // A repeater's rows sit in the repeater's parent, this list.
            readonly property ProjectSelectContent owner: parent as ProjectSelectContent
            objectName: "projectSelectRow" + index
            width: owner ? owner.width : 0
            implicitHeight: 45 * UiDimens.w
            text: modelData
            selected: owner !== null && owner.content.selected === index
            onChosen: (row) => owner.content.tap(row)
        }
    }
}
