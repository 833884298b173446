import QtQuick
import QtQuick.Controls

// A white box of message lines, one selectable line per row, coloured by its kind
// (0 active, 1 normal, 2 error).
Rectangle {
    id: box

    property alias model: list.model
    readonly property alias list: list

    function toEnd() { list.positionViewAtEnd() }

    color: "white"
    clip: true

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 6
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: TextEdit {
            required property var model
            width: ListView.view.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: model.text
            font.pixelSize: 13
            color: model.kind === 0 ? "#4caf50" : (model.kind === 2 ? "#ff5252" : "#8a000000")
        }
    }
}
