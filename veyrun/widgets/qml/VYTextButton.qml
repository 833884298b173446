import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import widgets as Widgets

// A full-width flat button row on the dark panel colour: the label at the
// left, the trailing element at the right. Rows and VYDividers in a column
// read as one panel.
AbstractButton {
    id: row

    property string label
    property real fontSize: 14 * Widgets.UiDimens.sp
    default property alias trailing: trailingHolder.data

    padding: 16
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    background: Rectangle {
        color: Widgets.AppStyles.vyColorTextBg
        Rectangle {
            anchors.fill: parent
            color: "white"
            opacity: row.down ? 0.08 : 0
        }
    }

    // A child taken as the content item: the trailing holder's id may not sit in a deferred
    // content item.
    contentItem: content

    RowLayout {
        id: content
        spacing: 0

        Text {
            objectName: "vyTextButtonLabel"
            Layout.fillWidth: true
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: row.fontSize
        }
        Item {
            id: trailingHolder
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        Item { implicitWidth: 10 * Widgets.UiDimens.w }
        Text { text: ""; textFormat: Text.PlainText }
    }
}
