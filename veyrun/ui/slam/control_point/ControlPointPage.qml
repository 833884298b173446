import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import widgets

// The frame of the pages inside the work page's dialogs: what lies behind blurred and dimmed,
// a white back arrow and title, the body below. The arrow runs `backAction` when one is given,
// else pops the navigator that holds the page.
Item {
    id: frame

    property string title
    property var backAction: null
    // What lies behind the frame; blurred when given.
    property Item backdrop: null
    default property alias body: bodyArea.data

    function back() {
        if (frame.backAction) {
            frame.backAction.call(null)
        } else if (frame.StackView.view) {
            frame.StackView.view.pop()
        }
    }

    ShaderEffectSource {
        id: backdropSource
        sourceItem: frame.backdrop
        visible: false
    }
    GaussianBlur {
        objectName: "frameBlur"
        anchors.fill: parent
        visible: frame.backdrop !== null
        source: backdropSource
        radius: 2
        samples: 5
    }
    Rectangle {
        objectName: "frameDim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.7)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8

            ToolButton {
                objectName: "backArrow"
                contentItem: ReadingArrow { implicitWidth: 24; implicitHeight: 24; color: "white" }
                background: Item {}
                onClicked: frame.back()
            }
            Label {
                objectName: "frameTitle"
                Layout.fillWidth: true
                text: frame.title
                textFormat: Text.PlainText
                color: "white"
                font.bold: true
                font.pixelSize: 22
                elide: Text.ElideRight
            }
        }

        Item {
            id: bodyArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
        }
    }
}
