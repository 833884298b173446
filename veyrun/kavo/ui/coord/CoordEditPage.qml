import QtQuick
import QtQuick.Layouts
import kavo.ui
import Kavo.L10n as Kavo
import "../ThemeColor.js" as ThemeColor
import widgets

// Point editing: the greyed name, the point type that cannot change, the phase centre
// height and Save, which closes the page at once.
Rectangle {
    id: page

    property string pointId
    readonly property CoordEditController controller: CoordPages.createEdit(page, pointId)

    color: ThemeColor.background
    // A point gone meanwhile has nothing to edit.
    Component.onCompleted: if (!controller) Qt.callLater(Navigator.pop)

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.editPoint
    }

    ColumnLayout {
        visible: page.controller !== null
        anchors.top: header.bottom
        anchors.topMargin: 20 * UiDimens.w
        x: 20 * UiDimens.w
        width: page.width - 2 * 20 * UiDimens.w
        spacing: 20 * UiDimens.w

        SettingTextFieldItem {
            objectName: "nameRow"
            Layout.fillWidth: true
            fieldName: "nameField"
            label: Kavo.S.pointName
            text: page.controller ? page.controller.nameText : ""
            enabled: false
        }
        SettingTabSelectItem {
            objectName: "typeRow"
            Layout.fillWidth: true
            label: Kavo.S.pointType
            tabs: page.controller ? page.controller.typeTabs : []
            selectedIndex: page.controller ? page.controller.typeIndex : -1
        }
        SettingTextFieldItem {
            id: heightRow
            objectName: "heightRow"
            Layout.fillWidth: true
            fieldName: "heightField"
            label: Kavo.S.phraseCenterHeightM
            text: page.controller ? page.controller.heightText : ""
            filter: heightFilter
            onEdited: (text) => page.controller.editHeight(text)
        }
        FormatterBinding { id: heightFilter; target: heightRow.field; kind: "floatNumber" }
        Item { Layout.preferredHeight: 60 * UiDimens.w }
    }

    CommonButton {
        objectName: "saveButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        text: Kavo.S.save
        enabled: page.controller !== null
        onPressed: page.controller.save()
    }
}
