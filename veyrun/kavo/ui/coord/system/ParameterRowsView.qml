import QtQuick
import kavo.ui
import widgets

// One tab of the coordinate-system editor: its rows as settings rows, by kind. A row whose
// text the controller replaces comes as a new row; otherwise a field keeps what is typed.
Flickable {
    id: view

    property CoordSystemEditor editor
    property int tab
    property var rows

    contentHeight: column.implicitHeight + 2 * 20 * UiDimens.w + 60 * UiDimens.w
    clip: true

    // A positioner, not a layout: the rows are replaced while a tab is hidden, and the layout
    // engine kept a replaced row and read it after it was gone (a crash on the next tab switch).
    Column {
        id: column
        objectName: "parameterRows"
        x: 20 * UiDimens.w
        y: 20 * UiDimens.w
        width: view.width - 2 * 20 * UiDimens.w
        spacing: 0

        Repeater {
            model: view.rows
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
                objectName: "row_" + key
                width: column.width
                sourceComponent: kind === "select" ? selectRow
                               : kind === "menu" ? menuRow
                               : kind === "number" || kind === "dms" ? fieldRow
                               : kind === "switch" ? switchRow
                               : textRow

                Component {
                    id: selectRow
                    SettingSelectItem {
                        label: slot.label
                        value: slot.text
                        enabled: slot.rowEnabled
                        onTapped: view.editor.tap(view.tab, slot.key)
                    }
                }
                Component {
                    id: menuRow
                    SettingDropdownItem {
                        label: slot.label
                        valueText: slot.text
                        value: slot.entryIndex
                        items: slot.entries.map((entry, index) => ({ "value": index, "text": entry }))
                        onChosen: (value) => view.editor.choose(view.tab, slot.key, value)
                    }
                }
                Component {
                    id: fieldRow
                    SettingTextFieldItem {
                        id: field
                        label: slot.label
                        fieldName: "field_" + slot.key
                        hint: slot.hint
                        enabled: slot.rowEnabled
                        // The row's first text; from then on the field keeps what is typed.
                        text: slot.text
                        filter: formatter
                        onEdited: (shown) => {
                            field.text = shown
                            view.editor.edit(view.tab, slot.key, shown)
                        }
                        FormatterBinding {
                            id: formatter
                            kind: slot.kind === "dms" ? "dms" : "floatNumber"
                            max: slot.maxValue
                        }
                        Component.onCompleted: formatter.target = field.field
                        // The locate button: a target mark.
                        Rectangle {
                            objectName: "locateButton"
                            visible: slot.locate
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
                                onClicked: view.editor.locate()
                            }
                        }
                    }
                }
                Component {
                    id: switchRow
                    SettingSwitchItem {
                        title: slot.label
                        value: slot.checked
                        enabled: slot.rowEnabled
                        onToggled: (on) => view.editor.toggle(view.tab, slot.key, on)
                    }
                }
                Component {
                    id: textRow
                    SettingTextItem {
                        label: slot.label
                        value: slot.text
                    }
                }
            }
        }
    }
}
