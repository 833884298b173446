import QtQuick

// One entry of a single-choice list.
Item {
    id: item

    property string text
    property bool selected: false

    signal tap()

    implicitHeight: 45

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 20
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
        width: 25
        height: 25
        anchors.right: parent.right
        anchors.rightMargin: 15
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
