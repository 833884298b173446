import QtQuick
import Veyrun.L10n
import widgets

// "Unsaved Changes": Save, and Ignore when the form offers it. Neither back nor a tap outside
// closes it; the form closes it.
Rectangle {
    id: dialog
    objectName: "unsavedDialog"

    property bool showIgnore: false

    signal save()
    signal ignore()

    color: "#80000000"

    MouseArea {
        anchors.fill: parent
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32 * UiDimens.w, 360 * UiDimens.w)
        height: box.implicitHeight + 40 * UiDimens.w
        radius: 8
        color: "white"

        Column {
            id: box
            anchors.centerIn: parent
            width: parent.width - 40 * UiDimens.w
            spacing: 16 * UiDimens.w

            Text {
                objectName: "unsavedTitle"
                width: parent.width
                text: S.dialogUnsaved
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 18
                font.bold: true
            }
            Text {
                objectName: "unsavedContent"
                width: parent.width
                text: S.dialogUnsavedContent
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#666666"
                font.pixelSize: 14
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24 * UiDimens.w

                StyledButton {
                    objectName: "unsavedIgnore"
                    visible: dialog.showIgnore
                    buttonStyle: AppStyles.cancelButtonStyle
                    text: S.ignore
                    onClicked: dialog.ignore()
                }
                StyledButton {
                    objectName: "unsavedSave"
                    buttonStyle: AppStyles.activeButtonStyle
                    text: S.save
                    onClicked: dialog.save()
                }
            }
        }
    }
}
