import QtQuick
import QtQuick.Layouts
import Veyrun.L10n
import Kavo.L10n as Kavo
import kavo.ui
import ui.slam

// The edit page of one point ("/edit"): its name, kept to name characters as typed; "Save"
// renames and writes the point, then returns to the list.
ControlPointPage {
    id: page

    required property SlamControlPointEditController editor

    title: S.slamPageControlPointEdit(page.editor.typeName)

    Component.onDestruction: page.editor.dispose()

    Connections {
        target: page.editor
        function onSaved() { page.back() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        SettingTextFieldItem {
            Layout.fillWidth: true
            fieldName: "editNameField"
            label: Kavo.S.pointName
            labelColor: "white"
            hint: S.slamPageControlPointInputDescription
            text: page.editor.name
            onEdited: (typed) => page.editor.edit(typed)
        }
        RowLayout {
            Layout.fillWidth: true
            OutlinedButton {
                objectName: "editBack"
                Layout.fillWidth: true
                text: S.back
                onClicked: page.back()
            }
            OutlinedButton {
                objectName: "editSave"
                Layout.fillWidth: true
                text: S.save
                enabled: !page.editor.isSaving
                onClicked: page.editor.save()
            }
        }
        Item { Layout.fillHeight: true }
    }
}
