import QtQuick
import QtQuick.Layouts
import Kavo.L10n as Kavo
import widgets

// The status band of the status details page in its no-data look: the caption at the top
// left and two rows of three cells along the bottom, every value "--". It reads no receiver
// data; its owner gives it its box (90 units high on the details page).
Item {
    id: statusArea

    readonly property string images: "../../assets/images/"

    Text {
        objectName: "statusAreaCaption"
        anchors.left: parent.left
        anchors.top: parent.top
        text: Kavo.S.noDevice
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 14 * UiDimens.sp
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 4 * UiDimens.w

        RowLayout {
            Layout.fillWidth: true
            StatusCell {
                objectName: "statusCellSatellites"
                Layout.alignment: Qt.AlignLeft
                icon: statusArea.images + "icon_satellite_24.svg"
                valueWidth: 35
            }
            Item { Layout.fillWidth: true }
            StatusCell {
                objectName: "statusCellFix"
                Layout.alignment: Qt.AlignHCenter
                icon: statusArea.images + "icon_gps_invalid_24.svg"
                valueWidth: 50
            }
            Item { Layout.fillWidth: true }
            StatusCell {
                objectName: "statusCellHdop"
                Layout.alignment: Qt.AlignRight
                icon: statusArea.images + "icon_hdop_24.svg"
                valueWidth: 35
            }
        }
        RowLayout {
            Layout.fillWidth: true
            StatusCell {
                objectName: "statusCellSignal"
                Layout.alignment: Qt.AlignLeft
                icon: statusArea.images + "icon_signal_24.svg"
                valueWidth: 35
            }
            Item { Layout.fillWidth: true }
            StatusCell {
                objectName: "statusCellSdCard"
                Layout.alignment: Qt.AlignHCenter
                icon: statusArea.images + "icon_sdcard_24.svg"
                valueWidth: 50
            }
            Item { Layout.fillWidth: true }
            StatusCell {
                objectName: "statusCellVdop"
                Layout.alignment: Qt.AlignRight
                icon: statusArea.images + "icon_vdop_24.svg"
                valueWidth: 35
            }
        }
    }
}
