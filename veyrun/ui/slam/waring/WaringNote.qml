import QtQuick
import widgets
import ui.slam

// The note page over the whole window: every current warning with its explanation, each in
// its level's colour. It follows the live list while open; a tap anywhere closes it.
Rectangle {
    id: note
    objectName: "waringNote"

    property SlamWaringController controller: null

    anchors.fill: parent
    z: 1000
    color: Qt.rgba(0, 0, 0, 0.7)
    opacity: 0

    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 200 } }

    WaringNoteList {
        objectName: "waringNoteList"
        anchors.fill: parent
        anchors.topMargin: 50 * UiDimens.w
        anchors.leftMargin: 16 * UiDimens.w
        anchors.rightMargin: 16 * UiDimens.w
        spacing: 10 * UiDimens.w
        boundsBehavior: Flickable.DragOverBounds
        model: note.controller ? note.controller.warings : null
        onEntryTapped: note.destroy()

        delegate: Rectangle {
            id: waring
            required property string title
            required property bool titleRich
            required property string content
            required property bool contentRich
            required property color levelColor
            readonly property WaringNoteList list: ListView.view as WaringNoteList

            objectName: "waringNoteEntry"
            width: ListView.view.width
            height: entry.implicitHeight + 20 * UiDimens.w
            radius: 8 * UiDimens.w
            color: levelColor

            TapHandler { onTapped: waring.list.entryTapped() }

            Column {
                id: entry
                x: 12 * UiDimens.w
                y: 10 * UiDimens.w
                width: parent.width - 24 * UiDimens.w
                spacing: 8 * UiDimens.w
                Text {
                    objectName: "waringNoteTitle"
                    width: parent.width
                    color: "white"
                    font.bold: true
                    font.pixelSize: 17 * UiDimens.sp
                    wrapMode: Text.Wrap
                    textFormat: waring.titleRich ? Text.RichText : Text.PlainText
                    text: waring.title
                }
                Text {
                    objectName: "waringNoteContent"
                    width: parent.width
                    color: "white"
                    font.pixelSize: 14 * UiDimens.sp
                    wrapMode: Text.Wrap
                    textFormat: waring.contentRich ? Text.RichText : Text.PlainText
                    text: waring.content
                }
            }
        }
    }

    // The background's tap; the entries have their own, so drags still scroll the list.
    TapHandler {
        objectName: "waringNoteClose"
        onTapped: note.destroy()
    }
}
