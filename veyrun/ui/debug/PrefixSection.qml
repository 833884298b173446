import QtQuick
import QtQuick.Controls
import ui.debug as Debug

// One device model's prefixes with their delete buttons and the model's add button.
Column {
    id: section
    required property var modelData
    property Debug.DebugPageController view
    readonly property var rows: !view ? []
        : modelData.model === "sorvik" ? view.sorvikRows
        : modelData.model === "pellar" ? view.pellarRows
        : view.quillonRows
    spacing: 4

    Text {
        text: section.modelData.heading
        textFormat: Text.PlainText
        font.pixelSize: 18
        font.bold: true
    }
    Repeater {
        model: section.rows
        delegate: PrefixRow {
            width: parent ? parent.width : 0
        }
        onItemAdded: (index, item) => {
            const row = item as PrefixRow
            row.view = section.view
            row.deviceModel = section.modelData.model
        }
    }
    Button {
        objectName: "prefixAdd_" + section.modelData.model
        text: section.modelData.button
        onClicked: section.view.addDeviceType(section.modelData.model)
    }
}
