import QtQuick
import Qt5Compat.GraphicalEffects
import widgets
import ui.slam

// The work page's status items: the RTK fix (scanners with an RTK module), the free storage
// and the battery, as a column (portrait) or a row (the landscape header).
Flow {
    id: items
    objectName: "slamStatusItems"

    // A SlamStatusBarController.
    required property SlamStatusBarController status
    property bool vertical: true

    readonly property real w: UiDimens.w

    flow: vertical ? Flow.TopToBottom : Flow.LeftToRight
    spacing: 10 * w
    layoutDirection: Qt.LeftToRight

    Column {
        objectName: "rtkStatus"
        // Figures and their units read left to right in every language.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        visible: items.status.showRtk
        spacing: 1 * items.w

        Row {
            anchors.right: parent.right
            spacing: 2 * items.w
            Item {
                width: 14 * items.w
                height: width
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    id: satellite
                    anchors.fill: parent
                    source: "assets/images/icon_satellite_24.svg"
                    sourceSize.width: 48
                    sourceSize.height: 48
                    visible: false
                }
                ColorOverlay {
                    anchors.fill: satellite
                    source: satellite
                    color: items.status.rtkColor
                }
            }
            Text {
                objectName: "rtkSatellites"
                text: items.status.satelliteText
                textFormat: Text.PlainText
                color: items.status.rtkColor
                font.pixelSize: 10 * UiDimens.sp
            }
        }
        Text {
            objectName: "rtkFixName"
            anchors.right: parent.right
            text: items.status.fixText
            textFormat: Text.PlainText
            color: items.status.fixColor
            font.bold: items.status.fixBold
            font.pixelSize: 11 * UiDimens.sp
            lineHeight: 1.1
        }
    }

    Item {
        objectName: "freeSpace"
        // Figures and their units read left to right in every language.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        width: items.status.storageReady ? storage.width : alert.width
        height: items.status.storageReady ? storage.height : alert.height

        Column {
            id: storage
            objectName: "storageSpace"
            visible: items.status.storageReady
            spacing: 2 * items.w

            Row {
                anchors.right: parent.right
                spacing: 2 * items.w
                Text {
                    objectName: "freeSizeText"
                    text: items.status.freeSizeText
                    textFormat: Text.PlainText
                    color: "white"
                    font.bold: true
                    font.pixelSize: 12 * UiDimens.sp
                }
                Text {
                    objectName: "freeUnitText"
                    anchors.baseline: parent.children[0].baseline
                    text: items.status.freeUnitText
                    textFormat: Text.PlainText
                    color: "#B4C3D8"
                    font.pixelSize: 9 * UiDimens.sp
                }
            }
            Rectangle {
                width: 36 * items.w
                height: 4 * items.w
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.35)
                Rectangle {
                    objectName: "storageBar"
                    width: parent.width * items.status.usedFraction
                    height: parent.height
                    radius: parent.radius
                    color: items.status.storageColor
                }
            }
        }
        Image {
            id: alert
            objectName: "sdCardAlert"
            visible: !items.status.storageReady
            width: 22 * items.w
            height: width
            source: "images/icon_sdcard_alert.svg"
            sourceSize.width: 48
            sourceSize.height: 48
            opacity: 0.54
        }
    }

    Item {
        objectName: "battery"
        // Figures and their units read left to right in every language.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        width: items.status.batteryAsPicture ? 36 * items.w : 28 * items.w
        height: items.status.batteryAsPicture ? 18 * items.w : 28 * items.w

        Image {
            objectName: "batteryImage"
            visible: items.status.batteryAsPicture
            anchors.fill: parent
            source: items.status.batteryAsPicture ? items.status.batteryImage : ""
            fillMode: Image.PreserveAspectFit
        }
        PercentBattery {
            visible: !items.status.batteryAsPicture
            size: 28 * items.w
            percent: items.status.batteryPercent
            color: items.status.batteryColor
        }
    }
}
