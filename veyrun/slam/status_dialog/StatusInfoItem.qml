import QtQuick
import QtQuick.Controls
import widgets

// One labelled value row: the label in grey, the value right-aligned in bold black, or the
// safety-status button in its place. The row is as wide as its section, or 45 % of it
// (Chinese); two half-width rows share a line with the free space between them.
Item {
    id: item

    property var row: ({})
    property real sectionWidth: 0
    readonly property real scale: UiDimens.currentScale
    readonly property real rowWidth: content.width

    signal safetyClicked()

    width: row.halfWidth ? sectionWidth * 0.5 : sectionWidth
    implicitHeight: content.implicitHeight

    Item {
        id: content
        width: item.row.halfWidth ? item.sectionWidth * 0.45 : item.sectionWidth
        // The second row of a line keeps to the right edge.
        x: item.row.halfWidth && item.x > 1 ? item.width - width : 0
        implicitHeight: Math.max(label.implicitHeight, value.implicitHeight,
                                 safety.visible ? safety.height : 0)

        Text {
            id: label
            objectName: "statusRowLabel"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: item.row.title || ""
            textFormat: Text.PlainText
            color: "#8A8A8A"
            font.pixelSize: 12 * item.scale
        }

        Text {
            id: value
            objectName: "statusRowValue"
            visible: item.row.kind !== "safety"
            anchors.left: label.right
            anchors.leftMargin: 4
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: item.row.value || ""
            textFormat: Text.PlainText
            elide: Text.ElideLeft
            color: "black"
            font.bold: true
            font.pixelSize: 12 * item.scale
            lineHeight: 1.5
        }

        // The battery's safety status: an info icon, red unless the battery reported all clear.
        Rectangle {
            id: safety
            objectName: "statusSafetyButton"
            visible: item.row.kind === "safety"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 22 * item.scale
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: item.row.accent ? "#FF1744" : "#90EE90"
            opacity: item.row.enabled ? 1 : 0.5

            Text {
                anchors.centerIn: parent
                text: "i"
                font.bold: true
                font.pixelSize: 13 * item.scale
                color: parent.border.color
            }
            // The hint names the view a tap opens; once tapped it gives way to that view
            // until the pointer leaves.
            property bool tipTaken: false
            ToolTip.text: item.row.title || ""
            ToolTip.visible: safetyArea.containsMouse && !tipTaken
            MouseArea {
                id: safetyArea
                anchors.fill: parent
                hoverEnabled: true
                enabled: item.row.enabled === true
                onClicked: {
                    safety.tipTaken = true
                    item.safetyClicked()
                }
                onExited: safety.tipTaken = false
            }
        }
    }
}
