import QtQuick
import QtQuick.Controls
import widgets
import ui.settings.rtk

// The receiver text a scanner relays, newest entry on top; a title bar without a title.
Rectangle {
    id: page
    objectName: "slamRtkDataPage"

    // The scanner whose receiver text the page shows: only a handle for SlamRtkDataPages, which
    // picks the subscription for it (a test hands a plain object).
    required property QtObject device
    readonly property SlamRtkDataController view: SlamRtkDataPages.controller(page.device, page)

    color: "#FF0F153E"

    Rectangle {
        id: bar
        objectName: "rtkDataBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        color: "#0a0f2e"

        ToolButton {
            id: back
            objectName: "rtkDataBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            palette.buttonText: "white"
            contentItem: ReadingArrow { implicitWidth: 28; implicitHeight: 28; color: back.palette.buttonText }
            onClicked: SlamRtkDataPages.back()
        }
    }
    ListView {
        id: list
        objectName: "rtkDataList"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
        clip: true
        model: page.view ? page.view.entries : []
        ScrollBar.vertical: ScrollBar {}
        delegate: Text {
            required property int index
            required property string modelData
            objectName: "rtkDataEntry" + index
            width: ListView.view.width
            text: modelData
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            color: "white"
            font.pixelSize: 14
        }
    }
}
