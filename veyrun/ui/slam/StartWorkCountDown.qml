import QtQuick
import QtQuick.Layouts
import Qt.labs.lottieqt
import Veyrun.L10n
import ui.slam

// The count-down after a job started: below 0 the scanner still initialises its parameters,
// from 0 the seconds it must stay still; the notes below in both cases.
NotificationContainer {
    id: panel

    property int seconds: -1

    width: 320
    height: 320

    ColumnLayout {
        width: panel.width - 2 * panel.padding
        height: panel.height - 2 * panel.padding
        spacing: 8

        RowLayout {
            objectName: "initialising"
            visible: panel.seconds < 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8
            Item {
                Layout.preferredWidth: 96
                Layout.preferredHeight: 96
                LottieAnimation {
                    objectName: "initAnimation"
                    anchors.fill: parent
                    visible: GraphicsInfo.api !== GraphicsInfo.Software
                    source: Qt.resolvedUrl("../../assets/anim/cube_initing_black.json")
                    loops: LottieAnimation.Infinite
                    autoPlay: true
                }
                // The software renderer draws no vector animation: the cube being built, still.
                Image {
                    objectName: "initStill"
                    anchors.fill: parent
                    visible: GraphicsInfo.api === GraphicsInfo.Software
                    source: "../../assets/images/cube_initing_still.svg"
                    sourceSize.width: width
                    sourceSize.height: height
                }
            }
            Text {
                objectName: "initText"
                Layout.fillWidth: true
                text: S.startWorkCountDownInitParams
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        ColumnLayout {
            objectName: "remaining"
            visible: panel.seconds >= 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 4
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 2
                Text {
                    objectName: "remainSeconds"
                    Layout.alignment: Qt.AlignBaseline
                    text: panel.seconds
                    font.pixelSize: 64
                    font.bold: true
                }
                Text {
                    objectName: "remainUnit"
                    Layout.alignment: Qt.AlignBaseline
                    text: S.startWorkCountDownTimeUnit
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                }
            }
            Text {
                objectName: "remainStill"
                Layout.alignment: Qt.AlignHCenter
                text: S.startWorkCountDownRemainStill
                textFormat: Text.PlainText
                font.bold: true
            }
        }
        NoteLine {
            objectName: "noteStillLine"
            Layout.fillWidth: true
            before: S.startWorkCountDownNoteStill1
            marked: S.startWorkCountDownNoteStill2
            after: S.startWorkCountDownNoteStill3
        }
        NoteLine {
            objectName: "noteMovingLine"
            Layout.fillWidth: true
            before: S.startWorkCountDownNoteMovingObjects1
            marked: S.startWorkCountDownNoteMovingObjects2
            markedColor: "#FF4500"
            after: S.startWorkCountDownNoteMovingObjects3
        }
    }
}
