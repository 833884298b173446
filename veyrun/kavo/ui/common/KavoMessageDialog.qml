import QtQuick
import QtQuick.Controls

// The module's message dialog card: the title, an optional content, cancel and confirm.
Item {
    id: messageDialog

    property var dialog

    Accessible.name: dialog ? dialog.title : ""

    Rectangle {
        objectName: "kavoDialogCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * 30 * uiDimens.w, 315 * uiDimens.w)
        height: cardColumn.implicitHeight + 40 * uiDimens.w
        radius: 10 * uiDimens.w
        color: "white"

        // Taps on the card are not taps on the barrier.
        MouseArea { anchors.fill: parent }

        Column {
            id: cardColumn
            anchors.centerIn: parent
            width: parent.width - 40 * uiDimens.w
            spacing: 20 * uiDimens.w

            Text {
                objectName: "kavoDialogTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: messageDialog.dialog ? messageDialog.dialog.title : ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * uiDimens.sp
                color: "#333333"
            }

            Loader {
                objectName: "kavoDialogContent"
                width: parent.width
                active: messageDialog.dialog && messageDialog.dialog.contentSource.toString() !== ""
                Component.onCompleted: {
                    if (active)
                        setSource(messageDialog.dialog.contentSource,
                                  messageDialog.dialog.contentProperties)
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 30 * uiDimens.w

                Button {
                    objectName: "kavoDialogCancel"
                    width: 100 * uiDimens.w
                    height: 35 * uiDimens.w
                    flat: true
                    background: Rectangle {
                        radius: height / 2
                        color: "transparent"
                        border.color: "#999999"
                    }
                    contentItem: Image {
                        source: "../../assets/images/icon_light_cancle.svg"
                        fillMode: Image.PreserveAspectFit
                        sourceSize.height: 20 * uiDimens.w
                    }
                    onClicked: messageDialog.dialog.cancel()
                }
                Button {
                    objectName: "kavoDialogConfirm"
                    width: 100 * uiDimens.w
                    height: 35 * uiDimens.w
                    flat: true
                    background: Rectangle {
                        radius: height / 2
                        color: "transparent"
                        border.color: "#3F67FF"
                    }
                    contentItem: Image {
                        source: "../../assets/images/icon_light_ok.svg"
                        fillMode: Image.PreserveAspectFit
                        sourceSize.height: 20 * uiDimens.w
                    }
                    onClicked: messageDialog.dialog.confirm()
                }
            }
        }
    }
}
