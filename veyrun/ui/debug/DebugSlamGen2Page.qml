import QtQuick
import QtQuick.Controls
import ui.debug as Debug
import slam.status_dialog
import widgets

// The command page of a second-generation scanner ("/slamTest"): a top row with the device
// sheet's button and, for such a current scanner, its status view and the command items.
// Every decision is DebugSlamGen2Controller's.
Rectangle {
    id: page

    property var routeArgument
    readonly property Debug.DebugSlamGen2Controller view: Debug.DiagnosticsPages.commandPage(page)

    color: "#eeeeee"

    Row {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        ToolButton {
            id: back
            objectName: "commandBack"
            anchors.verticalCenter: parent.verticalCenter
            contentItem: ReadingArrow { implicitWidth: 28; implicitHeight: 28; color: back.palette.buttonText }
            onClicked: page.view.back()
        }
        Item { width: top.width - 56 - pick.width - 20; height: 1 }
        Button {
            id: pick
            objectName: "commandPick"
            anchors.verticalCenter: parent.verticalCenter
            text: "选择设备"
            onClicked: page.view.openDeviceSheet()
        }
    }

    Item {
        id: area
        objectName: "commandArea"
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20 * UiDimens.w
        anchors.rightMargin: 20 * UiDimens.w
        visible: !!page.view && page.view.showsCommands
        readonly property bool withStatus: !!page.view && page.view.statusMain !== null

        SlamStatusMain {
            objectName: "commandStatus"
            anchors.fill: parent
            visible: area.withStatus
            controller: page.view ? page.view.statusMain : null
            Loader {
                width: parent ? parent.width : 0
                active: area.withStatus
                sourceComponent: CommandList {}
                onLoaded: {
                    const list = item as CommandList
                    list.view = page.view
                    list.width = Qt.binding(() => width)
                }
            }
        }
        Flickable {
            objectName: "commandList"
            anchors.fill: parent
            visible: !area.withStatus
            contentHeight: plain.height
            clip: true
            Loader {
                id: plain
                width: parent.width
                active: !area.withStatus
                sourceComponent: CommandList {}
                onLoaded: {
                    const list = item as CommandList
                    list.view = page.view
                    list.width = Qt.binding(() => width)
                }
            }
        }
    }

    // The device sheet: a tap outside does not close it.
    Popup {
        objectName: "deviceSheet"
        parent: Overlay.overlay
        x: 0
        y: parent ? parent.height - height : 0
        width: parent ? parent.width : 0
        height: Math.min(sheet.implicitHeight + 20, parent ? parent.height * 0.8 : 400)
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: !!page.view && page.view.sheetShown
        padding: 0
        background: Rectangle { color: "white"; radius: 8 }

        Column {
            id: sheet
            y: 10
            width: parent.width
            spacing: 8

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "选择设备"
                textFormat: Text.PlainText
                font.pixelSize: 18
            }
            DeviceSheetList {
                objectName: "deviceSheetList"
                x: 15 * UiDimens.w * (UiDimens.isTablet ? 1.3 : 1)
                width: parent.width - 2 * x
                height: Math.min(contentHeight, 320)
                boundsBehavior: Flickable.DragAndOvershootBounds
                spacing: 6
                view: page.view
                model: page.view ? page.view.sheetRows : []
                delegate: Button {
                    id: sheetRow
                    required property var modelData
                    required property int index
                    objectName: "sheetRow"
                    width: ListView.view.width
                    height: 56
                    onClicked: (ListView.view as DeviceSheetList).view.pickDevice(index)
                    contentItem: Column {
                        Text {
                            text: sheetRow.modelData.status
                            textFormat: Text.PlainText
                            color: sheetRow.modelData.online ? "green" : "red"
                        }
                        Text {
                            text: sheetRow.modelData.sn
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
            Item { width: 1; height: 30 * UiDimens.h }
            Button {
                objectName: "sheetCancel"
                width: parent.width
                text: ControlTexts.cancel
                onClicked: page.view.closeDeviceSheet()
            }
        }
    }

    // "WIFI设置": the shown scanner's Wi-Fi settings in a dialog over the page; the settings'
    // own back closes it.
    Rectangle {
        objectName: "commandWifiDialog"
        anchors.fill: parent
        z: 20
        visible: page.view !== null && page.view.wifiShown
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea { anchors.fill: parent }
        HeaderAction {
            id: wifiCloser
            onBackRequested: page.view.closeWifi()
        }
        Loader {
            anchors.fill: parent
            anchors.margins: 20 * UiDimens.w
            active: parent.visible
            Component.onCompleted: setSource("CommandWifiSettings.qml",
                                             { view: page.view, closer: wifiCloser })
        }
    }
}
