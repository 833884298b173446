import QtQuick
import Qt5Compat.GraphicalEffects
import widgets

// One cell of the status band: the icon, 26 × 26 in the band's muted grey-blue, and beside it
// a value box of `valueWidth` holding one bold line that shrinks from 16 to 10 to fit.
Item {
    id: cell

    property url icon
    property real valueWidth: 35
    property string value: "--"
    readonly property color tint: "#8A9AB8"

    implicitWidth: cellRow.implicitWidth
    implicitHeight: cellRow.implicitHeight

    Row {
        id: cellRow
        spacing: 4 * UiDimens.w

        Item {
            width: 26 * UiDimens.w
            height: 26 * UiDimens.w
            Image {
                id: cellIcon
                anchors.fill: parent
                source: cell.icon
                sourceSize.width: width
                sourceSize.height: height
            }
            // The tint covers the icon's own shape; where effects are not drawn (the software
            // renderer) the icon shows untinted.
            ColorOverlay {
                anchors.fill: parent
                source: cellIcon
                color: cell.tint
            }
        }
        Text {
            objectName: "statusCellValue"
            width: cell.valueWidth * UiDimens.w
            height: 26 * UiDimens.w
            verticalAlignment: Text.AlignVCenter
            text: cell.value
            textFormat: Text.PlainText
            color: cell.tint
            font.bold: true
            font.pixelSize: 16 * UiDimens.sp
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10 * UiDimens.sp
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
