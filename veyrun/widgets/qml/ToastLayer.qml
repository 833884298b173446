import QtQuick

// The busy overlay and the toast, bound to the toast service.
Item {
    id: overlay

    property var service

    Rectangle {
        objectName: "busyOverlay"
        anchors.fill: parent
        visible: overlay.service.busy
        color: "#66000000"

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => { wheel.accepted = true }
        }

        Rectangle {
            anchors.centerIn: parent
            width: Math.max(120, busyColumn.implicitWidth + 40)
            height: busyColumn.implicitHeight + 40
            radius: 10
            color: "white"

            Column {
                id: busyColumn
                anchors.centerIn: parent
                spacing: 12

                LoadingIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: overlay.service.busyText !== ""
                    text: overlay.service.busyText
                    textFormat: Text.PlainText
                    color: "#333333"
                    font.pixelSize: 14
                }
                Rectangle {
                    visible: overlay.service.hasProgress
                    width: 160
                    height: 4
                    radius: 2
                    color: "#E1E4EB"
                    Rectangle {
                        width: parent.width * overlay.service.progress
                        height: parent.height
                        radius: 2
                        color: "#3F67FF"
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "toast"
        visible: overlay.service.toastVisible
        anchors.horizontalCenter: parent.horizontalCenter
        y: overlay.service.toastOnTop ? 60
           : overlay.service.toastCentered ? (overlay.height - height) / 2
           : overlay.height - height - 80
        width: Math.min(toastText.implicitWidth + 32, overlay.width - 40)
        height: toastText.implicitHeight + 20
        radius: 8
        readonly property bool ownColor: overlay.service.hasToastColor
        color: ownColor ? overlay.service.toastColor
               : overlay.service.toastOnTop ? "#8FC6FF" : "#CC000000"

        Text {
            id: toastText
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: overlay.service.toastText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: overlay.service.toastOnTop || parent.ownColor ? 16 : 14
        }
    }
}
