import QtQuick
import Qt5Compat.GraphicalEffects

// A battery of `size` filled to `percent`, with the number over it, in `color`.
Item {
    id: battery
    objectName: "percentBattery"

    property int percent: 0
    property real size: 28
    property color color: "white"

    readonly property real unit: size / 24

    width: size
    height: size

    Image {
        id: outline
        anchors.fill: parent
        source: "images/icon_battery_24.svg"
        sourceSize.width: 48
        sourceSize.height: 48
        visible: false
    }
    ColorOverlay {
        anchors.fill: outline
        source: outline
        color: battery.color
    }

    Rectangle {
        objectName: "percentBatteryBar"
        x: 1.5 * battery.unit
        y: 6 * battery.unit
        width: Math.max(0, battery.size - 6 * battery.unit) * Math.max(0, Math.min(1, battery.percent / 100))
        height: battery.size - 12 * battery.unit
        color: Qt.rgba(battery.color.r, battery.color.g, battery.color.b, 0.2)
    }

    Text {
        objectName: "percentBatteryText"
        x: 1.5 * battery.unit
        width: battery.size - 6 * battery.unit
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: battery.percent
        textFormat: Text.PlainText
        color: "white"
        font.bold: true
        font.pixelSize: 9.5 * battery.unit
        lineHeight: 1.1
    }
}
