import QtQuick
import QtQuick.Layouts
import widgets
import ui.projectList

// The synchronisation run's modal dialog: heading, status line and "Abort", bound to its
// SyncProgressDialog. Taps outside and the back key reach the dialog, which refuses both.
Item {
    id: host

    property SyncProgressDialogModel controller: null

    visible: controller !== null && !controller.dialog.isClosing
    focus: visible
    Keys.onPressed: (event) => {
        if (host.controller) host.controller.dialog.pressKey(event.key)
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
    }
    MouseArea {
        objectName: "syncDialogBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        objectName: "syncProgressDialog"
        anchors.centerIn: parent
        width: UiDimens.isPhone ? host.width - 80 : host.width * 0.4
        height: column.implicitHeight
        color: "white"

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Text {
                objectName: "syncHeading"
                Layout.fillWidth: true
                Layout.topMargin: 20
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                color: "#333333"
                text: host.controller ? host.controller.heading : ""
            }
            Text {
                objectName: "syncStatus"
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#666666"
                text: host.controller ? host.controller.statusText : ""
            }
            PlainTextButton {
                objectName: "syncAbort"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 20
                Layout.bottomMargin: 10
                text: host.controller ? host.controller.dialog.cancelText : ""
                tone: "#999999"
                onClicked: host.controller.dialog.cancel()
            }
        }
    }
}
