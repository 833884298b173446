import QtQuick
import kavo.ui

// The ellipsoid selection dialog's list: one row per type, the list's choice highlighted.
Column {
    id: list

    property EllipsoidTypeSelect select

    Repeater {
        model: list.select ? list.select.labels : []
        DialogSelectItem {
            required index
            required property string modelData
            // A repeater's rows sit in the repeater's parent, this list.
            readonly property EllipsoidTypeList owner: parent as EllipsoidTypeList
            objectName: "ellipsoidType_" + modelData
            width: owner ? owner.width : 0
            text: modelData
            selected: owner !== null && index === owner.select.selectedIndex
            onChosen: (chosen) => owner.select.select(chosen)
        }
    }
}
