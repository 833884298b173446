import QtQuick
import Veyrun.L10n
import widgets
import ui.addDevice

// How to join a scanner's own access point: pick the model, read its network name's form.
Item {
    id: guidePage
    objectName: "wifiGuidePage"

    property bool phone: UiDimens.isPhone
    readonly property real w: UiDimens.w
    readonly property AddDeviceGuide guide: AddDevicePages.guide(guidePage)

    Column {
        id: models
        // Anchored, so a right-to-left language puts the list at the right.
        anchors.left: parent.left
        anchors.leftMargin: 16 * guidePage.w
        width: guidePage.width * 0.35
        spacing: 10 * guidePage.w

        Text {
            textFormat: Text.PlainText
            objectName: "addDeviceGuideTitle"
            text: S.addDevicePage
            color: "white"
            font.bold: true
            font.pixelSize: (guidePage.phone ? 18 : 24) * UiDimens.sp
        }
        Rectangle {
            width: parent.width
            height: modelColumn.height
            radius: 6 * guidePage.w
            color: Qt.rgba(1, 1, 1, 0.06)
            Column {
                id: modelColumn
                width: parent.width
                Repeater {
                    model: guidePage.guide.modelNames
                    delegate: Rectangle {
                        id: row
                        required property int index
                        required property string modelData
                        // The guide, reached through the column: ids are out of a delegate's reach.
                        readonly property Item column: parent
                        readonly property AddDeviceGuide guide: column
                            ? (column.parent.parent.parent as IosAddDeviceByWifi).guide : null
                        readonly property real w: UiDimens.w
                        objectName: "guideModel" + index
                        width: column ? column.width : 0
                        height: 40 * w
                        radius: 6 * w
                        readonly property bool selected: guide !== null && guide.selected === index
                        color: selected ? "#FF1B2558" : "transparent"
                        border.color: selected ? Qt.rgba(1, 1, 1, 0.5) : "transparent"
                        Text {
                            anchors.centerIn: parent
                            text: row.modelData
                            color: "white"
                            font.pixelSize: 14 * UiDimens.sp
                        }
                        TapHandler { onTapped: row.guide.select(row.index) }
                    }
                }
            }
        }
    }

    Column {
        anchors.left: models.right
        anchors.leftMargin: 20 * guidePage.w
        anchors.right: parent.right
        anchors.rightMargin: 16 * guidePage.w
        spacing: 8 * guidePage.w

        Text {
            textFormat: Text.PlainText
            objectName: "wifiConnectHeading"
            visible: !guidePage.phone
            text: S.addDevicePageWifiConnect
            color: "white"
            font.bold: true
            font.pixelSize: 20 * UiDimens.sp
        }
        Text {
            textFormat: Text.PlainText
            objectName: "wifiGuideText"
            width: parent.width
            wrapMode: Text.Wrap
            text: S.guideOfAddDeviceByWifi + ":"
            color: "white"
            font.pixelSize: 14 * UiDimens.sp
        }
        Text {
            objectName: "wifiGuideExample"
            text: guidePage.guide.exampleName
            color: "white"
            font.bold: true
            font.pixelSize: 16 * UiDimens.sp
        }
        Image {
            objectName: "wifiGuidePicture"
            width: parent.width
            fillMode: Image.PreserveAspectFit
            source: guidePage.phone ? "images/instruct_wifi_en.png" : "images/instruct_wifi_iPad_en.png"
        }
    }
}
