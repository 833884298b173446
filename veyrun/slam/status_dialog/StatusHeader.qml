import QtQuick
import widgets

// The header of a status dialog: its title, then the firmware and calibration lines in blue.
// Each line is as wide as the header, so it starts at the reading side.
Column {
    id: header

    property string title
    property string firmwareText
    property string calibText
    readonly property real scale: UiDimens.currentScale

    spacing: 2

    Text {
        objectName: "statusTitle"
        width: header.width
        text: header.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 20 * header.scale
        color: "black"
    }
    Text {
        objectName: "statusFirmware"
        width: header.width
        text: header.firmwareText
        textFormat: Text.PlainText
        color: "#3F67FF"
        font.pixelSize: 11 * header.scale
    }
    Text {
        objectName: "statusCalib"
        width: header.width
        text: header.calibText
        textFormat: Text.PlainText
        color: "#3F67FF"
        font.pixelSize: 11 * header.scale
    }
}
