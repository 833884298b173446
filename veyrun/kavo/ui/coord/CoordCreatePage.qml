import QtQuick
import QtQuick.Layouts
import kavo.ui
import Kavo.L10n as Kavo
import "../ThemeColor.js" as ThemeColor
import widgets

// Point creation ("New Point"): the name, the point type, the coordinate form and its three
// rows, and Save over the bottom edge. The page's controller does the rest.
Rectangle {
    id: page

    property var routeArgument
    readonly property CoordCreateController controller: CoordPages.createCreate(page)

    color: ThemeColor.background

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.pointCreate
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: rows.implicitHeight + 2 * 20 * UiDimens.w
        clip: true

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: page.width - 2 * 20 * UiDimens.w
            spacing: 20 * UiDimens.w

            SettingTextFieldItem {
                id: nameRow
                objectName: "nameRow"
                Layout.fillWidth: true
                fieldName: "nameField"
                label: Kavo.S.pointName
                errorText: page.controller.nameError
                text: page.controller.nameText
                filter: nameFilter
                onEdited: (text) => page.controller.editName(text)
            }
            FormatterBinding { id: nameFilter; target: nameRow.field; kind: "projectName" }
            SettingTabSelectItem {
                objectName: "typeRow"
                Layout.fillWidth: true
                label: Kavo.S.pointType
                tabs: page.controller.typeTabs
                selectedIndex: page.controller.typeIndex
                onSelect: (index) => page.controller.chooseType(index)
            }
            SettingTabSelectItem {
                objectName: "systemRow"
                Layout.fillWidth: true
                label: Kavo.S.coordinateSystemType
                tabs: page.controller.systemTabs
                selectedIndex: page.controller.systemIndex
                onSelect: (index) => page.controller.chooseSystem(index)
            }
            Repeater {
                model: 3
                delegate: ColumnLayout {
                    id: coordRow
                    required property int index
                    Layout.fillWidth: true
                    SettingTextFieldItem {
                        id: field
                        objectName: "coordRow" + coordRow.index
                        Layout.fillWidth: true
                        fieldName: "coordField" + coordRow.index
                        label: page.controller.rowLabels[coordRow.index]
                        text: page.controller.rowTexts[coordRow.index]
                        filter: coordFilter
                        onEdited: (text) => page.controller.editRow(coordRow.index, text)
                    }
                    FormatterBinding {
                        id: coordFilter
                        target: field.field
                        kind: "floatNumber"
                        max: page.controller.rowBounds[coordRow.index].max
                        min: page.controller.rowBounds[coordRow.index].min
                    }
                }
            }
            // Room under the last row, so that the button does not cover it.
            Item { Layout.preferredHeight: 60 * UiDimens.w }
        }
    }

    CommonButton {
        objectName: "saveButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        text: Kavo.S.save
        enabled: page.controller.canSave
        onPressed: page.controller.save()
    }
}
