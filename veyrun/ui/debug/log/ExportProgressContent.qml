import QtQuick
import ui.debug
import kavo.ui
import widgets

// The log export's result card: title, success picture, the archive's path
// (three lines at most) and the closing button. Only binds to its content.
Item {
    id: card

    required property LogExportContent content

    Rectangle {
        objectName: "logExportCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * 30 * UiDimens.w, 315 * UiDimens.w)
        height: column.implicitHeight + 40 * UiDimens.w
        radius: 10 * UiDimens.w
        color: "white"

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 40 * UiDimens.w
            spacing: 16 * UiDimens.w

            Text {
                objectName: "logExportTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.content.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * UiDimens.sp
                color: "#de000000"
            }
            Image {
                objectName: "logExportImage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80 * UiDimens.w
                height: width
                fillMode: Image.PreserveAspectFit
                source: "../../../kavo/assets/images/" + card.content.imageSource
            }
            Text {
                objectName: "logExportPath"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 3
                elide: Text.ElideRight
                text: card.content.path
                textFormat: Text.PlainText
                font.pixelSize: 13 * UiDimens.sp
                color: "#8a000000"
            }
            CommonButton {
                objectName: "logExportConfirm"
                width: parent.width
                margin: 0
                text: card.content.buttonText
                enabled: true
                onPressed: card.content.close()
            }
        }
    }
}
