import QtQuick
import "../settings"
import widgets

// The select dialog's list: one 45-unit row per project, the last tapped one marked.
Column {
    id: list

    property var content

    objectName: "projectSelectList"
    width: parent ? parent.width : 0

    Repeater {
        model: list.content ? list.content.names : []
        DialogSelectItem {
            objectName: "projectSelectRow" + model.index
            width: list.width
            implicitHeight: 45 * UiDimens.w
            index: model.index
            text: model.modelData
            selected: list.content.selected === model.index
            onChosen: (row) => list.content.tap(row)
        }
    }
}
