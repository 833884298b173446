import QtQuick
import QtQuick.Window
import widgets
import kavo.ui

// The floating receiver status window over every page: collapsed the fix quality and the
// satellites in use, expanded also the receiver's error state. A tap expands or collapses
// it, a drag moves it. It binds to the C++ window and tells it when it was built, drawn and
// when the application window changed size.
Item {
    id: floating

    property KavoStatusWindow window
    property int entryId: -1
    readonly property KavoStatusController status: window.status
    readonly property real unit: UiDimens.w
    readonly property real rowHeight: 22 * unit

    x: window.position.x
    y: window.position.y
    width: 120 * unit
    height: 12 * unit + rowHeight * (2 + window.expandValue)
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 8 * floating.unit
        color: "#CC0E072B"
    }

    Column {
        x: 8 * floating.unit
        y: 6 * floating.unit
        width: parent.width - 16 * floating.unit

        Text {
            objectName: "floatingQuality"
            width: parent.width
            height: floating.rowHeight
            verticalAlignment: Text.AlignVCenter
            text: floating.status.qualityText
            textFormat: Text.PlainText
            color: "white"
            font.bold: true
            font.pixelSize: 13 * UiDimens.sp
            elide: Text.ElideRight
        }
        Text {
            objectName: "floatingSatellites"
            width: parent.width
            height: floating.rowHeight
            verticalAlignment: Text.AlignVCenter
            text: "\u25C9 " + floating.status.satellitesText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13 * UiDimens.sp
        }
        Text {
            objectName: "floatingError"
            width: parent.width
            height: floating.rowHeight
            verticalAlignment: Text.AlignVCenter
            opacity: floating.window.expandValue
            text: "\u26A0 " + floating.status.errorText
            textFormat: Text.PlainText
            color: "#FFB4B4"
            font.pixelSize: 13 * UiDimens.sp
        }
    }

    MouseArea {
        objectName: "floatingTouch"
        anchors.fill: parent
        property point last
        property bool moved: false
        onPressed: (mouse) => {
            last = mapToItem(null, mouse.x, mouse.y)
            moved = false
        }
        onPositionChanged: (mouse) => {
            const now = mapToItem(null, mouse.x, mouse.y)
            const dx = now.x - last.x
            const dy = now.y - last.y
            if (!moved && Math.abs(dx) + Math.abs(dy) < 4)
                return
            moved = true
            last = now
            floating.window.dragBy(dx, dy, floating.width, floating.height)
        }
        onClicked: {
            if (!moved)
                floating.window.toggle()
        }
    }

    // The entry counts as built with the frame that first draws it, and is measured then.
    Connections {
        id: firstFrame
        target: floating.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            floating.window.mounted(floating.entryId)
            floating.window.firstFrameDrawn(floating.parent.width, floating.parent.height,
                                            floating.unit)
        }
    }
    Connections {
        target: floating.parent
        function onWidthChanged() { floating.window.resized(floating.parent.width, floating.parent.height) }
        function onHeightChanged() { floating.window.resized(floating.parent.width, floating.parent.height) }
    }
}
