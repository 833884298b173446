import QtQuick
import "../../../kavo/ui"

// The log export's result card: title, success picture, the archive's path
// (three lines at most) and the closing button. Only binds to its content.
Item {
    id: card

    property var content

    Rectangle {
        objectName: "logExportCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * 30 * uiDimens.w, 315 * uiDimens.w)
        height: column.implicitHeight + 40 * uiDimens.w
        radius: 10 * uiDimens.w
        color: "white"

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 40 * uiDimens.w
            spacing: 16 * uiDimens.w

            Text {
                objectName: "logExportTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.content.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * uiDimens.sp
                color: "#de000000"
            }
            Image {
                objectName: "logExportImage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80 * uiDimens.w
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
                font.pixelSize: 13 * uiDimens.sp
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
