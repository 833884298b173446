import QtQuick
import "../settings"

// The format dialog's list: "BLH + ENU", "ENU", "BLH", the row chosen so far marked.
Column {
    id: list

    property var select

    objectName: "exportFormatList"
    width: parent ? parent.width : 0

    Repeater {
        model: list.select ? list.select.texts : []
        DialogSelectItem {
            objectName: "exportFormatRow" + model.index
            width: list.width
            index: model.index
            text: model.modelData
            selected: list.select.selected === model.index
            onChosen: (row) => list.select.tap(row)
        }
    }
}
