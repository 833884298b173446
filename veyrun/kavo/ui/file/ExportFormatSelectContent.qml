import QtQuick
import kavo.ui

// The format dialog's list: "BLH + ENU", "ENU", "BLH", the row chosen so far marked.
Column {
    id: list

    property ExportFormatChoice select

    objectName: "exportFormatList"
    width: parent ? parent.width : 0

    Repeater {
        model: list.select ? list.select.texts : []
        DialogSelectItem {
            required index
            required property string modelData
            // A repeater's rows sit in the repeater's parent, this list.
            readonly property ExportFormatSelectContent owner: parent as ExportFormatSelectContent
            objectName: "exportFormatRow" + index
            width: owner ? owner.width : 0
            text: modelData
            selected: owner !== null && owner.select.selected === index
            onChosen: (row) => owner.select.tap(row)
        }
    }
}
