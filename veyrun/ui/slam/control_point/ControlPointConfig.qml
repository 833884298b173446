import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import Kavo.L10n as Kavo
import kavo.ui
import ui.slam

// The orientation configuration ("/config", by name only): the projection among the projected
// systems, the coordinate type and its axis names; "Save" writes the file's header line.
ControlPointPage {
    id: page

    required property RecordPointController points

    title: S.slamProjectGcpOrientationConfiguration

    Connections {
        target: page.points
        function onCoordInfoSaved() { page.back() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        SettingTextFieldItem {
            id: projection
            Layout.fillWidth: true
            fieldName: "projectionField"
            label: S.slamProjectGcpCoordinateConfigTitle
            labelColor: "white"
            boxColor: "transparent"
            textColor: "white"
            text: page.points.projectionText
            onEdited: (typed) => {
                page.points.projectionText = typed
                page.points.searchProjection(typed)
            }
        }
        SuggestionList {
            objectName: "projectionSuggestions"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 160)
            visible: projection.field.activeFocus && count > 0
            clip: true
            model: page.points.suggestions
            onChosen: (index) => page.points.pickSuggestion(index)
            delegate: ItemDelegate {
                id: row
                required property string modelData
                required property int index
                width: ListView.view.width
                text: modelData
                contentItem: Text { text: row.text; textFormat: Text.PlainText; color: "white" }
                background: Rectangle { color: row.pressed ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(1, 1, 1, 0.1) }
                onClicked: (ListView.view as SuggestionList).chosen(index)
            }
        }
        SettingTabSelectItem {
            objectName: "coordinateTabs"
            Layout.fillWidth: true
            label: "XYZ " + Kavo.S.coordinateSystem
            labelColor: "white"
            tabs: page.points.coordinateTypes
            selectedIndex: page.points.coordinateTypeIndex
            onSelect: (index) => page.points.coordinateTypeIndex = index
        }
        Repeater {
            model: page.points.axisNames
            Text {
                required property var modelData
                required property int index
                objectName: "axisLabel" + index
                color: "white"
                textFormat: Text.PlainText
                text: modelData.letter + ": " + (modelData.key === "" ? modelData.letter : Kavo.S[modelData.key])
            }
        }
        RowLayout {
            Layout.fillWidth: true
            OutlinedButton {
                objectName: "configBack"
                Layout.fillWidth: true
                text: S.back
                onClicked: page.back()
            }
            OutlinedButton {
                objectName: "configSave"
                Layout.fillWidth: true
                text: S.save
                onClicked: page.points.saveCoordInfo()
            }
        }
        Item { Layout.fillHeight: true }
    }
}
