import QtQuick
import QtQuick.Controls
import widgets
import kavo.ui

// The module's message dialog card: the title, an optional content, cancel and confirm.
Item {
    id: messageDialog

    property MessageDialog dialog

    Accessible.name: dialog ? dialog.title : ""

    Rectangle {
        objectName: "kavoDialogCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * 30 * UiDimens.w, 315 * UiDimens.w)
        height: cardColumn.implicitHeight + 40 * UiDimens.w
        radius: 10 * UiDimens.w
        color: "white"

        // Taps on the card are not taps on the barrier.
        MouseArea { anchors.fill: parent }

        Column {
            id: cardColumn
            anchors.centerIn: parent
            width: parent.width - 40 * UiDimens.w
            spacing: 20 * UiDimens.w

            Text {
                objectName: "kavoDialogTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: messageDialog.dialog ? messageDialog.dialog.title : ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * UiDimens.sp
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
                spacing: 30 * UiDimens.w

                Button {
                    objectName: "kavoDialogCancel"
                    width: 100 * UiDimens.w
                    height: 35 * UiDimens.w
                    flat: true
                    background: Rectangle {
                        radius: height / 2
                        color: "transparent"
                        border.color: "#999999"
                    }
                    contentItem: Image {
                        source: "../../assets/images/icon_light_cancle.svg"
                        fillMode: Image.PreserveAspectFit
                        sourceSize.height: 20 * UiDimens.w
                    }
                    onClicked: messageDialog.dialog.cancel()
                }
                Button {
                    objectName: "kavoDialogConfirm"
                    width: 100 * UiDimens.w
                    height: 35 * UiDimens.w
                    flat: true
                    background: Rectangle {
                        radius: height / 2
                        color: "transparent"
                        border.color: "#3F67FF"
                    }
                    contentItem: Image {
                        source: "../../assets/images/icon_light_ok.svg"
                        fillMode: Image.PreserveAspectFit
                        sourceSize.height: 20 * UiDimens.w
                    }
                    onClicked: messageDialog.dialog.confirm()
                }
            }
        }
    }
}
