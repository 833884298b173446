import QtQuick
import QtQuick.Layouts
import widgets
import slam.status_dialog

// The motor-speed dialog: one decimal entry checked as the operator types, Cancel and
// Confirm. A tap outside or the back key closes it.
Item {
    id: dialog

    property MotorSpeedControl control: null

    visible: control !== null && control.dialogOpen

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
    }
    MouseArea {
        objectName: "motorSpeedBarrier"
        anchors.fill: parent
        onClicked: dialog.control.dismiss()
    }

    Rectangle {
        objectName: "motorSpeedDialog"
        anchors.centerIn: parent
        width: Math.min(parent.width - 60, 360)
        height: column.implicitHeight
        color: "white"
        radius: 8

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 10

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 20
                horizontalAlignment: Text.AlignHCenter
                text: dialog.control ? dialog.control.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.weight: 600
                color: "#333333"
            }
            InputField {
                id: entry
                objectName: "motorSpeedEntry"
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
                label: dialog.control ? dialog.control.hint : ""
                keyboardHints: Qt.ImhFormattedNumbersOnly
                autofocus: dialog.visible
                text: dialog.control ? dialog.control.text : ""
                onEdited: (value) => dialog.control.edit(value)
            }
            Text {
                objectName: "motorSpeedError"
                visible: text !== ""
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
                text: dialog.control ? dialog.control.errorText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "red"
                font.pixelSize: 12
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                Item {
                    Layout.fillWidth: true
                    implicitHeight: cancelButton.implicitHeight
                    PlainTextButton {
                        id: cancelButton
                        objectName: "motorSpeedCancel"
                        anchors.centerIn: parent
                        text: dialog.control ? dialog.control.cancelText : ""
                        tone: "#999999"
                        onClicked: dialog.control.dismiss()
                    }
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: confirmButton.implicitHeight
                    PlainTextButton {
                        id: confirmButton
                        objectName: "motorSpeedConfirm"
                        anchors.centerIn: parent
                        text: dialog.control ? dialog.control.confirmText : ""
                        tone: "#3F67FF"
                        onClicked: {
                            entry.focus = false
                            dialog.control.confirm()
                        }
                    }
                }
            }
        }
    }

    Keys.onEscapePressed: dialog.control.dismiss()
}
