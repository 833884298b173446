import QtQuick

// A minus or plus sign button of the number stepper, 0.6 of its width.
Item {
    id: sign

    property color tone: "black"
    property bool plus: false

    signal tap()

    Rectangle {
        anchors.centerIn: parent
        width: sign.width * 0.6
        height: 2
        color: sign.tone
    }
    Rectangle {
        anchors.centerIn: parent
        visible: sign.plus
        width: 2
        height: sign.width * 0.6
        color: sign.tone
    }
    MouseArea {
        anchors.fill: parent
        onClicked: sign.tap()
    }
}
