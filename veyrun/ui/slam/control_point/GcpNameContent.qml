import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.slam
import ui.capture

// The add dialog's own part: the name field, whose name the form checks when the operator
// confirms (its message shows under the field), and for a feature the capture panel.
Column {
    id: content

    property GcpNameForm model: null
    readonly property CaptureController shot: content.model ? content.model.capture : null

    spacing: 8

    InputField {
        id: field
        objectName: "gcpNameField"
        visible: !!content.model && content.model.hasNameField
        width: content.width
        text: content.model ? content.model.name : ""
        onTextChanged: if (content.model) content.model.name = text
    }
    Text {
        objectName: "gcpNameError"
        width: content.width
        visible: text !== ""
        text: content.model ? content.model.errorText : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "red"
        font.pixelSize: 12
    }

    // The test shot: a 4:3 panel with the pictures fetched from the scanner, or a hint.
    Rectangle {
        objectName: "capturePanel"
        visible: content.shot !== null
        width: content.width
        height: width * 3 / 4
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.06)
        clip: true

        Text {
            objectName: "captureHint"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: !!content.shot && !content.shot.hasSlides
            text: S.cameraPreviewHint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "#666666"
        }
        SwipeView {
            id: slides
            objectName: "captureSlides"
            anchors.fill: parent
            visible: !!content.shot && content.shot.hasSlides
            Repeater {
                model: content.shot ? content.shot.slideSources : []
                Item {
                    required property string modelData
                    Image {
                        objectName: "captureSlide"
                        anchors.fill: parent
                        visible: parent.modelData !== ""
                        source: parent.modelData
                        fillMode: Image.PreserveAspectFit
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: parent.modelData === ""
                        color: Qt.rgba(0, 0, 0, 0.3)
                        Text {
                            anchors.centerIn: parent
                            width: parent.width - 32
                            text: S.aboutPageUpgradeDownloadFailed
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            color: "white"
                        }
                    }
                }
            }
        }
        PageIndicator {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            visible: slides.count >= 2
            count: slides.count
            currentIndex: slides.currentIndex
        }
        RoundButton {
            objectName: "captureButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            enabled: !!content.shot && !content.shot.isLoading
            icon.source: Qt.resolvedUrl("../images/capture.png")
            icon.color: "transparent"
            display: AbstractButton.IconOnly
            BusyIndicator {
                objectName: "captureSpinner"
                anchors.fill: parent
                visible: !!content.shot && content.shot.isLoading
                running: visible
            }
            onClicked: content.shot.toCapture()
        }
    }
}
