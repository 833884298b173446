import QtQuick
import "../../settings"

// The ellipsoid selection dialog's list: one row per type, the list's choice highlighted.
Column {
    id: list

    property var select

    Repeater {
        model: list.select ? list.select.labels : []
        DialogSelectItem {
            required property string modelData
            required property var model
            objectName: "ellipsoidType_" + modelData
            width: list.width
            index: model.index
            text: modelData
            selected: model.index === list.select.selectedIndex
            onChosen: (chosen) => list.select.select(chosen)
        }
    }
}
