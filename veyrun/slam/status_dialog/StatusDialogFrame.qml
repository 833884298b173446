import QtQuick
import widgets

// The frame of a status dialog over the window: a dimmed barrier, the white box (30 units
// from the sides on phones, the right 42 % of the screen on tablets), the corner picture and
// the close icon. The content goes below the header area.
Item {
    id: frame

    property bool tall: true
    default property alias content: body.data
    readonly property real scale: UiDimens.currentScale

    signal closeClicked()

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        id: box
        objectName: "statusDialogBox"
        color: "white"
        radius: 10
        clip: true
        // Tablets: at the reading direction's end, the right or, right to left, the left.
        x: UiDimens.isPhone ? 30 : frame.LayoutMirroring.enabled ? 0 : frame.width * 0.58
        width: UiDimens.isPhone ? frame.width - 60 : frame.width * 0.42
        y: UiDimens.isPhone ? (frame.tall ? frame.height * 0.12 : (frame.height - 250) / 2) : 0
        height: UiDimens.isPhone ? (frame.tall ? frame.height * 0.77 : 250) : frame.height

        Image {
            objectName: "statusBackground"
            visible: frame.tall
            anchors.fill: parent
            source: "images/status_big_bg.png"
            fillMode: Image.PreserveAspectCrop
            verticalAlignment: Image.AlignTop
        }
        Image {
            objectName: "statusCornerPicture"
            anchors.top: parent.top
            anchors.right: parent.right
            width: 120
            height: 120
            source: "images/status_back.png"
            sourceSize.width: 240
            sourceSize.height: 240
        }

        Item {
            id: body
            anchors.fill: parent
            anchors.topMargin: 20
            anchors.bottomMargin: 30
        }

        Text {
            objectName: "statusClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 15
            anchors.rightMargin: 15
            text: "✕"
            color: "#757575"
            font.pixelSize: 18
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: frame.closeClicked()
            }
        }
    }
}
