import QtQuick
import QtQuick.Controls
import ui.home
import widgets

// One entry of the device grid: the card, the model picture ("?" without one), the name, the
// serial, the checking spinner or the connected dot, and the selection mark while selecting.
Item {
    id: entry

    // The entry's controller, or any other card.
    required property SlamItemCard item
    property bool checked: false
    property bool isSelecting: false
    readonly property real w: UiDimens.w

    Image {
        objectName: "itemBackground"
        anchors.fill: parent
        source: "images/device_itembg.png"
        fillMode: Image.Stretch
        opacity: entry.item.isLinked ? 1.0 : 0.5
    }

    Item {
        id: pictureBox
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: parent.height * 0.12
        width: parent.width * 0.8
        height: parent.height * 0.5

        Image {
            id: picture
            objectName: "itemPicture"
            anchors.fill: parent
            source: entry.item.picture
            fillMode: Image.PreserveAspectFit
            visible: status === Image.Ready
            opacity: entry.item.isLinked ? 1.0 : 0.7
        }
        Text {
            objectName: "itemUnknownPicture"
            anchors.centerIn: parent
            visible: !picture.visible
            text: "?"
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: parent.height * 0.6
            font.bold: true
        }
    }

    Text {
        id: nameLine
        objectName: "itemName"
        anchors.top: pictureBox.bottom
        anchors.topMargin: 8 * entry.w
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width * 0.8
        horizontalAlignment: Text.AlignHCenter
        text: entry.item.nameText
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 15 * entry.w
        font.bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        objectName: "itemSerial"
        anchors.top: nameLine.bottom
        anchors.topMargin: 4 * entry.w
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width * 0.9
        horizontalAlignment: Text.AlignHCenter
        text: entry.item.idText
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.75)
        font.pixelSize: 11 * entry.w
        elide: Text.ElideRight
    }

    BusyIndicator {
        objectName: "itemSpinner"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8 * entry.w
        width: 22 * entry.w
        height: width
        running: entry.item.isChecking
        visible: entry.item.isChecking
        palette.dark: "white"
    }
    Rectangle {
        objectName: "itemConnectedDot"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12 * entry.w
        width: 10 * entry.w
        height: width
        radius: width / 2
        color: "#90EE90"
        visible: !entry.item.isChecking && entry.item.isConnected
    }

    Image {
        objectName: entry.checked ? "itemMarkChecked" : "itemMarkUnchecked"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 10 * entry.w
        width: 22 * entry.w
        height: width
        visible: entry.isSelecting
        source: entry.checked ? "../projectList/images/delete_device_select.png"
                              : "../projectList/images/delete_device_unselect.png"
    }
}
