import QtQuick
import widgets

// One titled section of a status view: its rows in a wrapping flow, or its error lines, or
// the controls the view passes in. 20 units each side, 10 below.
Column {
    id: block

    property var section: ({})
    property Component controls: null
    readonly property real scale: UiDimens.currentScale
    readonly property real innerWidth: width - 40

    signal safetyClicked()

    spacing: 4
    bottomPadding: 10

    Text {
        objectName: "statusSectionTitle"
        visible: text !== ""
        x: 20
        width: block.innerWidth
        text: block.section.title || ""
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18
        color: "black"
    }

    Flow {
        objectName: "statusSectionRows"
        visible: block.section.kind === "rows"
        x: 20
        width: block.innerWidth
        spacing: 0

        Repeater {
            model: block.section.kind === "rows" ? block.section.rows.length : 0
            StatusInfoItem {
                row: block.section.rows[index] || ({})
                sectionWidth: block.innerWidth
                onSafetyClicked: block.safetyClicked()
            }
        }
    }

    Repeater {
        model: block.section.kind === "errors" ? block.section.lines.length : 0
        Text {
            objectName: "statusErrorLine"
            x: 20
            width: block.innerWidth
            text: block.section.lines[index] || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#FF1744"
            font.bold: true
            font.pixelSize: UiDimens.isPhone ? 12 : 16
            lineHeight: 1.3
        }
    }

    Loader {
        x: 20
        width: block.innerWidth
        active: block.section.kind === "controls" && block.controls !== null
        sourceComponent: block.controls
    }
}
