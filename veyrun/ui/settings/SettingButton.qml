import QtQuick
import widgets

// One settings row: icon, label, the value at the end and the forward arrow; a tap anywhere
// on the row presses it.
Rectangle {
    id: row

    property url iconSource
    property string label
    property bool showArrow: true
    property string valueText
    property bool showDot: false

    signal pressed()

    readonly property real w: UiDimens.w
    readonly property real iconSize: 28 * w * UiDimens.currentScale
    readonly property real arrowSize: 12 * w * UiDimens.currentScale

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(iconSize + 24 * w, 52 * w)
    color: AppStyles.vyColorTextBg

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16 * row.w
        anchors.rightMargin: 16 * row.w
        spacing: 10 * row.w

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: row.iconSize
            height: row.iconSize
            sourceSize.width: 64
            sourceSize.height: 64
            source: row.iconSource
        }
        Text {
            id: labelText
            objectName: row.objectName + "_label"
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: AppStyles.standardFontSize
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - 2 * parent.spacing - row.iconSize - labelText.width
                            - (row.showArrow ? row.arrowSize + parent.spacing : 0))
            height: row.height

            SettingValueText {
                objectName: row.objectName + "_value"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: row.valueText
            }
            Rectangle {
                objectName: row.objectName + "_dot"
                visible: row.showDot
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 8 * row.w
                height: width
                radius: width / 2
                color: "red"
            }
        }
        ReadingArrow {
            visible: row.showArrow
            anchors.verticalCenter: parent.verticalCenter
            width: row.arrowSize
            height: row.arrowSize
            forward: true
            source: Qt.resolvedUrl("images/icon_arrow.svg")
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.pressed()
    }
}
