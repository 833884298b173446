import QtQuick
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// A row of a choice list in a dialog: the text on one line (blue and semi-bold when
// selected) and a check only when selected; a tap reports the row's index.
InkWellButton {
    id: row

    property int index
    property string text
    property bool selected

    signal chosen(int index)

    implicitHeight: 44 * UiDimens.w
    onTapped: row.chosen(row.index)

    Item {
        width: row.width
        height: row.height
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16 * UiDimens.w
            anchors.right: check.left
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.text
            textFormat: Text.PlainText
            color: row.selected ? ThemeColor.primary : ThemeColor.textPrimary
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            font.pixelSize: 14 * UiDimens.sp
        }
        Image {
            id: check
            objectName: "dialogSelectCheck"
            visible: row.selected
            anchors.right: parent.right
            anchors.rightMargin: 16 * UiDimens.w
            anchors.verticalCenter: parent.verticalCenter
            width: 20 * UiDimens.w
            height: 20 * UiDimens.w
            sourceSize.width: width
            sourceSize.height: height
            source: "../../assets/images/icon_dialog_selected.svg"
        }
    }
}
