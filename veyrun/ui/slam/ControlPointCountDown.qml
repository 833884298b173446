import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import ui.slam

// The static control-point count-down: 80 s from each showing, with "Frame Selection" and
// "Exit"; the count goes on after either, and reaching 0 is an exit. Each showing makes its own
// count-down through `countDowns` and closes it when the panel goes.
NotificationContainer {
    id: panel

    required property StaticCountDownSource countDowns
    readonly property StaticPointCountDownController countDown: held
    property StaticPointCountDownController held: null

    signal exit()
    signal frameSelect()

    width: 320
    height: 320

    Component.onCompleted: {
        held = countDowns.create()
        held.finished.connect(panel.exit)
    }
    Component.onDestruction: if (held) held.onClose()

    ColumnLayout {
        width: panel.width - 2 * panel.padding
        height: panel.height - 2 * panel.padding
        spacing: 8

        Row {
            Layout.alignment: Qt.AlignHCenter
            Text {
                id: remain
                objectName: "staticRemainSeconds"
                text: panel.held ? panel.held.remainText : ""
                textFormat: Text.PlainText
                font.pixelSize: 64
                font.bold: true
            }
            Text {
                anchors.baseline: remain.baseline
                text: S.startWorkCountDownTimeUnit
                textFormat: Text.PlainText
                font.pixelSize: 18
            }
        }
        Text {
            objectName: "staticTitle"
            Layout.alignment: Qt.AlignHCenter
            text: S.slamPageControlPointStaticMode
            textFormat: Text.PlainText
            font.bold: true
            opacity: 0.6
        }
        NoteLine {
            Layout.fillWidth: true
            before: S.slamPageControlPointStaticMode1
            marked: S.slamPageControlPointStaticMode2
            markedColor: "#FF4500"
            after: S.slamPageControlPointStaticMode3
        }
        NoteLine {
            Layout.fillWidth: true
            before: S.slamPageControlPointStaticModePhoto1
            marked: S.slamPageControlPointStaticModePhoto2
            markedColor: "#FF4500"
            after: S.slamPageControlPointStaticModePhoto3
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            // The standard dialog's cancel style.
            Button {
                id: frameButton
                objectName: "frameSelectButton"
                Layout.fillWidth: true
                flat: true
                contentItem: Text {
                    text: S.slamPageControlPointStaticModeFrameSelect
                    textFormat: Text.PlainText
                    color: "#999999"
                    horizontalAlignment: Text.AlignHCenter
                }
                onClicked: panel.frameSelect()
            }
            // The app's active button style.
            Button {
                objectName: "exitButton"
                Layout.fillWidth: true
                contentItem: Text {
                    text: S.slamPageControlPointStaticModeExit
                    textFormat: Text.PlainText
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                }
                background: Rectangle { radius: 4; color: "#3F67FF" }
                onClicked: panel.exit()
            }
        }
    }
}
