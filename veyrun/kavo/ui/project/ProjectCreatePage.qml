import QtQuick
import QtQuick.Layouts
import kavo.ui
import Kavo.L10n as Kavo
import widgets

// "New Project": name, operator and note, the creation time, and "Next" to the coordinate
// system. The page's controller writes each edit into the project builder.
Rectangle {
    id: page

    property var routeArgument
    readonly property ProjectCreateController controller: ProjectScreens.createCreation(page)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.newProject
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: nextButton.top
        width: parent.width
        contentHeight: rows.implicitHeight + 2 * 20 * UiDimens.w
        clip: true

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: page.width - 2 * 20 * UiDimens.w
            spacing: 0

            SettingTextFieldItem {
                id: nameRow
                objectName: "projectNameRow"
                Layout.fillWidth: true
                fieldName: "projectNameField"
                label: Kavo.S.projectName
                errorText: page.controller.nameError
                text: page.controller.projectName
                filter: nameFilter
                onEdited: (text) => page.controller.editName(text)
            }
            FormatterBinding { id: nameFilter; target: nameRow.field; kind: "projectName" }
            SettingTextFieldItem {
                id: workerRow
                objectName: "workerRow"
                Layout.fillWidth: true
                fieldName: "workerField"
                label: Kavo.S.operator
                text: page.controller.workerName
                filter: workerFilter
                onEdited: (text) => page.controller.editWorker(text)
            }
            FormatterBinding { id: workerFilter; target: workerRow.field; kind: "projectName" }
            SettingTextFieldItem {
                id: noteRow
                objectName: "noteRow"
                Layout.fillWidth: true
                fieldName: "noteField"
                label: Kavo.S.note
                text: page.controller.note
                filter: noteFilter
                onEdited: (text) => page.controller.editNote(text)
            }
            FormatterBinding { id: noteFilter; target: noteRow.field; kind: "projectDescription" }
            SettingTextFieldItem {
                objectName: "creationDateRow"
                Layout.fillWidth: true
                fieldName: "creationDateField"
                label: Kavo.S.creationDate
                enabled: false
                text: page.controller.creationDateText
            }
            Item { Layout.preferredHeight: 60 * UiDimens.w }
        }
    }

    CommonButton {
        id: nextButton
        objectName: "nextButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        text: Kavo.S.nextStep
        enabled: page.controller.canProceed
        onPressed: page.controller.next()
    }
}
