import QtQuick
import QtQuick.Controls
import widgets
import ui.dev_upgrade

// The change-log dialog's body: the title in bold, then the release's text in a box between
// 50 and 300 units high that scrolls, with its scrollbar always shown.
Column {
    id: log
    objectName: "changeLog"

    property ChangeLogText model: null
    readonly property real w: UiDimens.w

    spacing: 12 * w

    Text {
        objectName: "changeLogTitle"
        width: parent.width
        text: log.model ? log.model.title : ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "black"
        font.weight: 700
        font.pixelSize: 18 * UiDimens.sp
    }

    Flickable {
        id: box
        objectName: "changeLogBox"
        width: parent.width
        height: Math.max(50 * log.w, Math.min(300 * log.w, changeLogText.implicitHeight))
        contentWidth: width
        contentHeight: changeLogText.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {
            objectName: "changeLogScrollBar"
            policy: ScrollBar.AlwaysOn
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: "#2C3467"
            }
        }

        Text {
            id: changeLogText
            objectName: "changeLogText"
            width: box.width - 12
            text: log.model ? log.model.content : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "black"
            font.pixelSize: 14 * UiDimens.sp
        }
    }
}
