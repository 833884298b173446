import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import ui.home

// The stream forwarding service box: the switch, the state, the serial number
// and the link code with its copy button.
Rectangle {
    id: box

    required property ForwardingServiceController forwarding

    implicitHeight: content.implicitHeight + 24
    radius: 8
    color: "#26FFFFFF"

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: S.forwardServiceTitle
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16
                font.bold: true
            }
            Switch {
                objectName: "serviceSwitch"
                checked: box.forwarding.running
                onToggled: {
                    box.forwarding.setServiceOn(checked)
                    // The switch shows the service, not the last tap.
                    checked = Qt.binding(() => box.forwarding.running)
                }
            }
        }

        RowLayout {
            Text {
                text: S.forwardServiceState + ":"
                textFormat: Text.PlainText
                color: "#B3FFFFFF"
                font.pixelSize: 14
            }
            Text {
                objectName: "serviceState"
                text: box.forwarding.running ? S.forwardServiceStateRunning : S.forwardServiceStateNotRunning
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "serialLabel"
                text: S.forwardServiceParamSn + ":"
                textFormat: Text.PlainText
                color: "#B3FFFFFF"
                font.pixelSize: 14
            }
            TextEdit {
                objectName: "serialText"
                Layout.fillWidth: true
                text: box.forwarding.serialNumber
                textFormat: TextEdit.PlainText
                // Next to its label on either reading side (mirrored with the layout), though
                // the serial itself reads left to right.
                horizontalAlignment: TextEdit.AlignLeft
                readOnly: true
                selectByMouse: true
                color: "white"
                font.pixelSize: 14
            }
            Button {
                objectName: "refreshSerial"
                flat: true
                onClicked: box.forwarding.getSnCode()
                contentItem: Text {
                    text: "\u21BB"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 18
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: S.forwardServiceParamCode + ":"
                textFormat: Text.PlainText
                color: "#B3FFFFFF"
                font.pixelSize: 14
            }
            TextEdit {
                objectName: "codeText"
                Layout.fillWidth: true
                text: box.forwarding.code
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                color: "white"
                font.pixelSize: 28
                font.bold: true
                font.letterSpacing: 4
            }
            Button {
                objectName: "copyCode"
                flat: true
                onClicked: box.forwarding.copyToClipboard()
                // Two overlapping sheets.
                contentItem: Item {
                    implicitWidth: 20
                    implicitHeight: 20
                    Rectangle {
                        x: 6; y: 0; width: 12; height: 14; radius: 2
                        color: "transparent"; border.color: "white"; border.width: 1.5
                    }
                    Rectangle {
                        x: 1; y: 5; width: 12; height: 14; radius: 2
                        color: "#26FFFFFF"; border.color: "white"; border.width: 1.5
                    }
                }
            }
        }
    }
}
