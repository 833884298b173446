import QtQuick
import kavo.ui
import Kavo.L10n as Kavo
import Veyrun.L10n as App
import widgets

// The confirmation of a capture: the photo over "Redo" and "Save". Neither a tap outside
// nor the back key closes it.
Item {
    id: dialog

    property PhotoConfirmation confirmation

    anchors.fill: parent

    Rectangle {
        id: panel
        objectName: "takePictureDialog"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 50 * UiDimens.w
        width: dialog.width * 0.7 + 4 * UiDimens.w
        height: photo.height + 1 + buttons.height + 4 * UiDimens.w
        color: "black"
        radius: 20 * UiDimens.w
        border.color: "white"
        border.width: 2 * UiDimens.w
        clip: true

        Image {
            id: photo
            x: 2 * UiDimens.w
            y: 2 * UiDimens.w
            width: dialog.width * 0.7
            height: Math.min(dialog.height * 0.7 - 51 * UiDimens.w,
                             sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : width)
            source: dialog.confirmation.image
            fillMode: Image.PreserveAspectFit
            cache: false
        }
        Rectangle {
            id: separator
            anchors.top: photo.bottom
            width: parent.width
            height: 1
            color: "white"
        }
        Row {
            id: buttons
            anchors.top: separator.bottom
            width: parent.width
            height: 50 * UiDimens.w
            Repeater {
                model: [
                    { name: "redoButton", label: Kavo.S.reShooting, glyph: "\u21bb" },
                    { name: "savePhotoButton", label: App.S.save, glyph: "\u2713" }
                ]
                delegate: Item {
                    id: choice
                    required property var modelData
                    required property int index
                    objectName: modelData.name
                    width: buttons.width / 2
                    height: buttons.height
                    Row {
                        anchors.centerIn: parent
                        spacing: 6 * UiDimens.w
                        Text { text: choice.modelData.glyph; color: "white"; font.pixelSize: 16 * UiDimens.sp }
                        Text {
                            text: choice.modelData.label
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 14 * UiDimens.sp
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: choice.index === 0 ? dialog.confirmation.redo() : dialog.confirmation.save()
                    }
                }
            }
        }
    }
}
