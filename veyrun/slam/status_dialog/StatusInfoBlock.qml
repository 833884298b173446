import QtQuick
import widgets
import slam.status_dialog

// One titled section of a status view: its rows in a wrapping flow, or its error lines, or
// the Controls row of the list it is in. 20 units each side, 10 below.
Column {
    id: block

    property var section: ({})
    // The Controls row a "controls" section shows, from the view's controller.
    property string controlsMode
    property string speedLabel
    property MotorSpeedControl speed: null
    property string logLabel
    property bool logEnabled: false
    readonly property real scale: UiDimens.currentScale
    readonly property real innerWidth: width - 40

    signal safetyClicked()
    signal logToggled(bool enabled)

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
            StatusInfoItem { required property int index }
            // The block's values reach each row from here, outside the delegate.
            onItemAdded: (index, item) => {
                const shown = item as StatusInfoItem
                shown.row = Qt.binding(() => block.section.rows[index] || ({}))
                shown.sectionWidth = Qt.binding(() => block.innerWidth)
                shown.safetyClicked.connect(block.safetyClicked)
            }
        }
    }

    Repeater {
        model: block.section.kind === "errors" ? block.section.lines.length : 0
        Text {
            required property int index
            objectName: "statusErrorLine"
            x: 20
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#FF1744"
            font.bold: true
            font.pixelSize: UiDimens.isPhone ? 12 : 16
            lineHeight: 1.3
        }
        onItemAdded: (index, item) => {
            const line = item as Text
            line.width = Qt.binding(() => block.innerWidth)
            line.text = Qt.binding(() => block.section.lines[index] || "")
        }
    }

    Loader {
        id: controlsLoader
        x: 20
        width: block.innerWidth
        active: block.section.kind === "controls"
        sourceComponent: StatusControls {}
        onLoaded: {
            const row = controlsLoader.item as StatusControls
            row.mode = Qt.binding(() => block.controlsMode)
            row.speedLabel = Qt.binding(() => block.speedLabel)
            row.speed = Qt.binding(() => block.speed)
            row.logLabel = Qt.binding(() => block.logLabel)
            row.logEnabled = Qt.binding(() => block.logEnabled)
            row.logToggled.connect(block.logToggled)
        }
    }
}
