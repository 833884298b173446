import QtQuick
import QtQuick.Layouts
import widgets
import ui.projectList

// The scanner download's modal dialog: "Sync Project", the progress line and "Abort", bound to
// its DownloadProgressDialog. Taps outside and the back key reach the dialog, which refuses both.
Item {
    id: host

    property DownloadProgressDialogModel controller: null

    visible: controller !== null && !controller.dialog.isClosing
    focus: visible
    Keys.onPressed: (event) => {
        if (host.controller) host.controller.dialog.pressKey(event.key)
        event.accepted = true
    }

    MouseArea {
        objectName: "downloadDialogBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        objectName: "downloadProgressDialog"
        anchors.centerIn: parent
        width: host.width * 0.8
        height: 150 * UiDimens.currentScale
        color: "white"

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Text {
                objectName: "downloadTitle"
                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                color: "#333333"
                text: host.controller ? host.controller.title : ""
            }
            Text {
                objectName: "downloadMessage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#666666"
                text: host.controller ? host.controller.message : ""
            }
            PlainTextButton {
                objectName: "downloadAbort"
                Layout.alignment: Qt.AlignHCenter
                text: host.controller ? host.controller.dialog.cancelText : ""
                onClicked: host.controller.dialog.cancel()
            }
        }
    }
}
