import QtQuick
import QtQuick.Controls
import slam.firmware

// The firmware update dialog above every page while a package is fetched: modal, with its top
// picture, title, text, update button and progress, all bound to the tool's dialog.
Item {
    id: host

    // The one open dialog of the window's layer; none shows nothing.
    readonly property FirmwareUpdateDialogModel dialog: FirmwareDialogLayer.dialog

    visible: dialog !== null

    // The barrier: nothing below is reachable while the dialog is up.
    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: function(wheel) { wheel.accepted = true }
        }
    }

    Rectangle {
        objectName: "firmwareUpdateDialog"
        anchors.centerIn: parent
        width: Math.min(host.width - 48, 340)
        height: content.implicitHeight + 32
        radius: 12
        color: "white"
        clip: true

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 0 }
            spacing: 14

            Image {
                objectName: "firmwareUpdateTopImage"
                width: parent.width
                height: width * 3 / 8
                fillMode: Image.PreserveAspectCrop
                source: host.dialog ? Qt.resolvedUrl(host.dialog.topImage) : ""
            }
            Text {
                objectName: "firmwareUpdateTitle"
                width: parent.width - 32
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
                color: "#1B1E30"
                text: host.dialog ? host.dialog.title : ""
            }
            Text {
                objectName: "firmwareUpdateText"
                width: parent.width - 32
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#666666"
                text: host.dialog ? host.dialog.text : ""
            }
            Rectangle {
                objectName: "firmwareUpdateProgress"
                width: parent.width - 32
                height: 8
                radius: 4
                anchors.horizontalCenter: parent.horizontalCenter
                color: host.dialog ? host.dialog.accentColor : "transparent"
                Rectangle {
                    width: parent.width * (host.dialog ? Math.max(0, Math.min(1, host.dialog.progress)) : 0)
                    height: parent.height
                    radius: parent.radius
                    color: host.dialog ? host.dialog.primaryColor : "transparent"
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#666666"
                text: host.dialog ? Math.floor(host.dialog.progress * 100) + "%" : ""
            }
            Button {
                id: updateButton
                objectName: "firmwareUpdateButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 32
                text: host.dialog ? host.dialog.buttonText : ""
                onClicked: if (host.dialog) host.dialog.update()
                contentItem: Text {
                    text: updateButton.text
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 20
                    implicitHeight: 40
                    color: host.dialog ? host.dialog.primaryColor : "transparent"
                }
            }
        }
    }
}
