import QtQuick
import widgets as Widgets

// One entry of a single-choice list.
Item {
    id: item

    property string text
    property bool selected: false

    signal tap()

    readonly property real w: Widgets.UiDimens.w

    implicitHeight: 45 * w

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 20 * item.w
        anchors.right: mark.left
        anchors.verticalCenter: parent.verticalCenter
        text: item.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        color: item.selected ? "#FF3F67FF" : "#FF333333"
    }

    Item {
        id: mark
        width: 25 * item.w
        height: 25 * item.w
        anchors.right: parent.right
        anchors.rightMargin: 15 * item.w
        anchors.verticalCenter: parent.verticalCenter
        Image {
            anchors.fill: parent
            visible: item.selected
            source: "images/check_item.png"
            fillMode: Image.PreserveAspectFit
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: item.tap()
    }
}
