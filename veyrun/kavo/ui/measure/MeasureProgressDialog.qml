import QtQuick
import Kavo.L10n as Kavo
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// The measurement's progress on the module's modal layer: the count against the total
// ("--" while either is 0) and the slide that cancels.
Item {
    id: dialog

    property PointMeasureController controller

    Rectangle {
        objectName: "progressCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * 30 * UiDimens.w, 315 * UiDimens.w)
        height: content.implicitHeight + 40 * UiDimens.w
        radius: 12 * UiDimens.w
        color: Qt.rgba(1, 1, 1, 229 / 255)
        border.color: "#263F67FF"

        // Taps on the card are not taps on the barrier.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width - 40 * UiDimens.w
            spacing: 20 * UiDimens.w

            Text {
                objectName: "progressTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Kavo.S.measuring
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * UiDimens.sp
                color: ThemeColor.textPrimary
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    objectName: "progressCount"
                    anchors.baseline: total.baseline
                    text: dialog.controller.progressCount > 0 ? dialog.controller.progressCount : "--"
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 40 * UiDimens.sp
                    color: ThemeColor.primary
                }
                Text {
                    id: total
                    objectName: "progressTotal"
                    text: "\u2009/" + (dialog.controller.progressTotal > 0
                                       ? dialog.controller.progressTotal : "--")
                    textFormat: Text.PlainText
                    font.pixelSize: 18 * UiDimens.sp
                    color: ThemeColor.textHint
                }
            }
            GestureUnlock {
                objectName: "slideCancel"
                width: parent.width
                text: Kavo.S.measuringCancel
                onUnlock: dialog.controller.cancel()
            }
        }
    }
}
