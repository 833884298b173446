import QtQuick
import kavo.ui
import QtQuick.Controls
import "../ThemeColor.js" as ThemeColor
import widgets

// The export's progress card: title, picture, message line (three lines at most), a bar
// that runs until the end, and the closing button once the export has ended.
Item {
    id: card

    property ExportProgress progress

    Rectangle {
        objectName: "exportProgressCard"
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
                objectName: "exportProgressTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.progress.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * UiDimens.sp
                color: ThemeColor.textPrimary
            }
            Image {
                objectName: "exportProgressImage"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80 * UiDimens.w
                height: width
                fillMode: Image.PreserveAspectFit
                source: "../../assets/images/" + card.progress.imageSource
            }
            Text {
                objectName: "exportProgressMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 3
                elide: Text.ElideRight
                text: card.progress.message
                textFormat: Text.PlainText
                font.pixelSize: 13 * UiDimens.sp
                color: ThemeColor.textSecondary
            }
            ProgressBar {
                objectName: "exportProgressBar"
                width: parent.width
                from: 0
                to: 1
                value: 1
                indeterminate: !card.progress.finished
            }
            Button {
                objectName: "exportProgressButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: card.progress.finished
                text: card.progress.buttonText
                onClicked: card.progress.close()
            }
        }
    }
}
