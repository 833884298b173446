import QtQuick
import widgets

// One counted tab: the count over its label, and the underline that grows when it is chosen.
Item {
    id: tab

    property string count
    property string label
    property bool selected: false
    readonly property real w: UiDimens.w

    signal tapped()

    Column {
        anchors.centerIn: parent
        spacing: 2 * tab.w
        Text {
            objectName: "tabCount"
            anchors.horizontalCenter: parent.horizontalCenter
            text: tab.count
            textFormat: Text.PlainText
            color: tab.selected ? "white" : "#80FFFFFF"
            font.pixelSize: 36 * UiDimens.sp
            font.weight: Font.Black
        }
        Text {
            objectName: "tabLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: tab.label
            textFormat: Text.PlainText
            color: tab.selected ? "white" : "#80FFFFFF"
            font.pixelSize: (UiDimens.isPhone ? 13 : 15) * UiDimens.sp
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 8 * tab.w
            radius: height / 2
            color: "#3F67FF"
            width: tab.selected ? 40 * tab.w : 0
            Behavior on width { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tab.tapped()
    }
}
