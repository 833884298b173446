import QtQuick
import kavo.ui
import QtQuick.Controls
import QtQuick.Layouts
import "../ThemeColor.js" as ThemeColor
import widgets

// A settings row with a text field: the label (and an error after it) above a 44-unit box
// holding the field, then the trailing items. `edited` carries the whole text after each edit
// by the user, as the field shows it once the row's `filter` (a FormatterBinding on `field`)
// has judged it; the field then shows `text` again, which the owner keeps.
ColumnLayout {
    id: row

    property string label
    property color labelColor: ThemeColor.textSecondary
    property string errorText
    property string hint
    property string text
    property bool enabled: true
    property bool obscureText: false
    property bool showClear: false
    property color boxColor: ThemeColor.inputBackground
    property color textColor: enabled ? ThemeColor.textPrimary : ThemeColor.textHint
    property int maximumLength: 32767
    property string fieldName: "settingTextField"
    // The input filter on this row's field, when its text is filtered.
    property FormatterBinding filter: null
    default property alias trailing: trailingRow.data
    readonly property alias field: input

    signal edited(string text)

    // An edit waits for the filter: Qt tells the edit before the filter corrects the field.
    property bool editPending: false

    function report(shown) {
        row.editPending = false
        row.edited(shown)
        input.text = Qt.binding(() => row.text)
    }

    Connections {
        target: row.filter
        ignoreUnknownSignals: true
        function onFiltered(shown) {
            if (row.editPending)
                row.report(shown)
        }
    }

    // A row keeps its own height inside a layout.
    Layout.fillHeight: false
    spacing: 4 * UiDimens.w

    Row {
        spacing: 4 * UiDimens.w
        Text { text: row.label; textFormat: Text.PlainText; color: row.labelColor; font.pixelSize: 13 * UiDimens.sp }
        Text {
            visible: row.errorText !== ""
            text: row.errorText
            textFormat: Text.PlainText
            color: "red"
            font.bold: true
            font.pixelSize: 13 * UiDimens.sp
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 44 * UiDimens.w
        Layout.maximumHeight: 44 * UiDimens.w
        spacing: 8 * UiDimens.w
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 6 * UiDimens.w
            color: row.boxColor
            TextField {
                id: input
                objectName: row.fieldName
                anchors.fill: parent
                enabled: row.enabled
                text: row.text
                maximumLength: row.maximumLength
                echoMode: row.obscureText ? TextInput.Password : TextInput.Normal
                placeholderText: row.hint
                placeholderTextColor: ThemeColor.textHint
                color: row.textColor
                rightPadding: clear.visible ? clear.width + 4 : 8
                // The owner decides what the field holds after an edit: the field follows
                // `text` again, so a character the owner refused is gone at once.
                onTextEdited: {
                    if (row.filter)
                        row.editPending = true
                    else
                        row.report(text)
                }
                background: Rectangle {
                    radius: 6 * UiDimens.w
                    color: "transparent"
                    border.width: 1
                    border.color: input.activeFocus ? ThemeColor.primary : ThemeColor.inputBackground
                }
            }
            ToolButton {
                id: clear
                visible: row.showClear
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "\u00d7"
                onClicked: input.clear()
            }
        }
        Row { id: trailingRow; spacing: 4 }
    }
}
