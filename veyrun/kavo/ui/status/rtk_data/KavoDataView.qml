import QtQuick
import widgets
import kavo.ui

// The receiver's raw text, one line per chunk in small grey type. It follows new lines,
// scrolling to the end over 300 ms, except while a long press holds the list.
Item {
    id: view

    readonly property RtkDataModel lines: ReceiverPages.createDataView(view)
    readonly property alias list: list

    function scrollToEnd() {
        // The list lays out new rows once per frame; the end is reckoned from all of them.
        list.forceLayout()
        const end = Math.max(list.originY, list.originY + list.contentHeight - list.height)
        if (Math.abs(end - list.contentY) < 0.5) return
        follow.stop()
        follow.from = list.contentY
        follow.to = end
        follow.start()
    }

    ListView {
        id: list
        objectName: "kavoDataList"
        anchors.fill: parent
        anchors.margins: 8 * UiDimens.w
        clip: true
        model: view.lines
        delegate: Text {
            // The model's "text" role.
            required text
            width: ListView.view.width
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            color: "grey"
            font.pixelSize: 11 * UiDimens.sp
        }

        NumberAnimation {
            id: follow
            target: list
            property: "contentY"
            duration: 300
            easing.type: Easing.OutCubic
        }

        TapHandler {
            objectName: "kavoDataPress"
            onLongPressed: view.lines.longPressStarted()
            onPressedChanged: if (!pressed) view.lines.longPressEnded()
        }
    }

    Connections {
        target: view.lines
        function onScrollToEnd() { Later.call(() => view.scrollToEnd()) }
    }
}
