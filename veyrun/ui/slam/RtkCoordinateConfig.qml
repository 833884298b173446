import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import ui.slam

// The projection page of the job configuration: the source among the geographic 2D systems,
// the target among the projected ones (its list opens upwards). Choosing a suggestion sets
// that side; a field edited to empty clears it.
ControlPointPage {
    id: page

    required property SlamJobConfigController controller

    title: S.slamSettingsRealTimeRTK

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label { text: S.slamSettingsRealTimeRTKSourceProjection; color: "white"; textFormat: Text.PlainText }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: sourceField
                objectName: "sourceField"
                Layout.fillWidth: true
                text: page.controller.sourceProjectionText
                onTextEdited: {
                    page.controller.sourceProjectionText = text
                    page.controller.searchSource(text)
                }
                onActiveFocusChanged: if (activeFocus) page.controller.searchSource(text)
            }
            ToolButton {
                objectName: "sourceClear"
                contentItem: Text { text: "\u00d7"; color: "white"; font.pixelSize: 20 }
                onClicked: page.controller.sourceProjectionText = ""
            }
        }
        SuggestionList {
            objectName: "sourceSuggestions"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 160)
            visible: sourceField.activeFocus && count > 0
            clip: true
            model: page.controller.sourceSuggestions
            onChosen: (index) => {
                page.controller.chooseSourceSuggestion(index)
                sourceField.focus = false
            }
            delegate: ItemDelegate {
                id: sourceRow
                required property int index
                required property string modelData
                objectName: "sourceSuggestion" + index
                width: ListView.view.width
                // The field keeps the focus, so the list stays open through the tap.
                focusPolicy: Qt.NoFocus
                text: modelData
                contentItem: Text { text: sourceRow.modelData; textFormat: Text.PlainText; color: "white" }
                background: Rectangle { color: sourceRow.down ? "#3A3A3C" : "#2C2C2E" }
                onClicked: (ListView.view as SuggestionList).chosen(index)
            }
        }

        Item { Layout.fillHeight: true }

        SuggestionList {
            objectName: "targetSuggestions"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 160)
            visible: targetField.activeFocus && count > 0
            clip: true
            verticalLayoutDirection: ListView.BottomToTop
            model: page.controller.targetSuggestions
            onChosen: (index) => {
                page.controller.chooseTargetSuggestion(index)
                targetField.focus = false
            }
            delegate: ItemDelegate {
                id: targetRow
                required property int index
                required property string modelData
                objectName: "targetSuggestion" + index
                width: ListView.view.width
                // The field keeps the focus, so the list stays open through the tap.
                focusPolicy: Qt.NoFocus
                text: modelData
                contentItem: Text { text: targetRow.modelData; textFormat: Text.PlainText; color: "white" }
                background: Rectangle { color: targetRow.down ? "#3A3A3C" : "#2C2C2E" }
                onClicked: (ListView.view as SuggestionList).chosen(index)
            }
        }
        Label { text: S.slamSettingsRealTimeRTKTargetProjection; color: "white"; textFormat: Text.PlainText }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: targetField
                objectName: "targetField"
                Layout.fillWidth: true
                text: page.controller.targetProjectionText
                onTextEdited: {
                    page.controller.targetProjectionText = text
                    page.controller.searchTarget(text)
                }
                onActiveFocusChanged: if (activeFocus) page.controller.searchTarget(text)
            }
            ToolButton {
                objectName: "targetClear"
                contentItem: Text { text: "\u00d7"; color: "white"; font.pixelSize: 20 }
                onClicked: page.controller.targetProjectionText = ""
            }
        }
    }
}
