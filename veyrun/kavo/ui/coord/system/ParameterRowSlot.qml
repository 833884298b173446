import QtQuick
import kavo.ui
import widgets

// One row of a parameter tab, made by its kind from the tab's model roles. The row reads the
// slot it is loaded in; the slot reaches the tab it is a row of.
Loader {
    id: slot

    required property string key
    required property string kind
    required property string label
    required property string text
    required property string hint
    required property bool rowEnabled
    required property bool checked
    required property var maxValue
    required property bool locate
    required property var entries
    required property int entryIndex
    // The tab's rows sit in its column, in the flickable's content.
    readonly property ParameterTab view: parent ? parent.parent.parent as ParameterTab : null

    objectName: "row_" + key
    width: parent ? parent.width : 0
    sourceComponent: kind === "select" ? selectRow
                   : kind === "menu" ? menuRow
                   : kind === "number" || kind === "dms" ? fieldRow
                   : kind === "switch" ? switchRow
                   : textRow

    Component {
        id: selectRow
        SettingSelectItem {
            id: select
            readonly property ParameterRowSlot slot: parent as ParameterRowSlot
            label: select.slot?.label ?? ""
            value: select.slot?.text ?? ""
            enabled: select.slot?.rowEnabled ?? false
            onTapped: select.slot.view.editor.tap(select.slot.view.tab, select.slot.key)
        }
    }
    Component {
        id: menuRow
        SettingDropdownItem {
            id: menu
            readonly property ParameterRowSlot slot: parent as ParameterRowSlot
            label: menu.slot?.label ?? ""
            valueText: menu.slot?.text ?? ""
            value: menu.slot?.entryIndex ?? -1
            items: menu.slot?.entries.map((entry, index) => ({ "value": index, "text": entry })) ?? []
            onChosen: (value) => menu.slot.view.editor.choose(menu.slot.view.tab, menu.slot.key, value)
        }
    }
    Component {
        id: fieldRow
        SettingTextFieldItem {
            id: field
            readonly property ParameterRowSlot slot: parent as ParameterRowSlot
            label: field.slot?.label ?? ""
            fieldName: "field_" + (field.slot?.key ?? "")
            hint: field.slot?.hint ?? ""
            enabled: field.slot?.rowEnabled ?? false
            // The row's first text; from then on the field keeps what is typed.
            text: field.slot?.text ?? ""
            filter: formatter
            onEdited: (shown) => {
                field.text = shown
                field.slot.view.editor.edit(field.slot.view.tab, field.slot.key, shown)
            }
            FormatterBinding {
                id: formatter
                kind: field.slot?.kind === "dms" ? "dms" : "floatNumber"
                max: field.slot?.maxValue
            }
            Component.onCompleted: formatter.target = field.field
            // The locate button: a target mark.
            Rectangle {
                objectName: "locateButton"
                visible: field.slot?.locate ?? false
                width: 32 * UiDimens.w
                height: 32 * UiDimens.w
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: "#3F67FF"
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width / 3
                    height: width
                    radius: width / 2
                    color: "#3F67FF"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: field.slot.view.editor.locate()
                }
            }
        }
    }
    Component {
        id: switchRow
        SettingSwitchItem {
            id: toggle
            readonly property ParameterRowSlot slot: parent as ParameterRowSlot
            title: toggle.slot?.label ?? ""
            value: toggle.slot?.checked ?? false
            enabled: toggle.slot?.rowEnabled ?? false
            onToggled: (on) => toggle.slot.view.editor.toggle(toggle.slot.view.tab, toggle.slot.key, on)
        }
    }
    Component {
        id: textRow
        SettingTextItem {
            id: shown
            readonly property ParameterRowSlot slot: parent as ParameterRowSlot
            label: shown.slot?.label ?? ""
            value: shown.slot?.text ?? ""
        }
    }
}
