import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import widgets
import ui.home

// The device home of the phone and tablet layouts: the known scanners as a grid, the firmware
// and add-device buttons, the delete selection with its bar and confirmation, and the empty
// home without any scanner. Reached by its route name only.
Rectangle {
    id: page
    objectName: "deviceHomeGrid"

    readonly property DeviceHomeView home: DeviceHomePages.view(page)
    readonly property real w: UiDimens.w
    readonly property bool phone: UiDimens.isPhone

    color: "black"
    focus: true
    Keys.onBackPressed: (event) => { home.onBack(); event.accepted = true }
    Keys.onEscapePressed: (event) => { home.onBack(); event.accepted = true }

    MyHomePageNoDevice {
        objectName: "noDeviceHome"
        anchors.fill: parent
        home: page.home
        visible: !page.home.hasDevices
    }

    Item {
        objectName: "deviceGridHome"
        anchors.fill: parent
        visible: page.home.hasDevices

        Image {
            objectName: "homeTopPicture"
            visible: page.phone
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.height * 0.4
            source: "images/home_page_top_bg.webp"
            fillMode: Image.PreserveAspectCrop
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 1.0; color: "black" }
                }
            }
        }

        Row {
            id: topRight
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 12 * page.w
            anchors.rightMargin: 12 * page.w
            spacing: 12 * page.w

            ToolButton {
                objectName: "firmwareButton"
                width: 36 * page.w
                height: width
                ToolTip.visible: hovered
                ToolTip.text: page.home.firmwareTip
                onClicked: page.home.openFirmware()
                contentItem: Image {
                    objectName: page.home.firmwareNeeded ? "firmwareIconNeeded" : "firmwareIcon"
                    source: page.home.firmwareNeeded ? "images/upgrade_needed.svg"
                                                     : "images/upgrade.svg"
                    sourceSize.width: Math.round(width)
                    sourceSize.height: Math.round(height)
                    fillMode: Image.PreserveAspectFit
                }
                background: Item {}
            }
            ToolButton {
                objectName: "addDeviceButton"
                width: 36 * page.w
                height: width
                ToolTip.visible: hovered
                ToolTip.text: page.home.addDeviceTip
                onClicked: page.home.openAddDevice()
                contentItem: Image {
                    source: "images/add.png"
                    fillMode: Image.PreserveAspectFit
                }
                background: Item {}
            }
        }

        DeviceGrid {
            id: grid
            objectName: "deviceGrid"
            readonly property int columns: page.phone ? 2 : 4
            anchors.top: topRight.bottom
            anchors.topMargin: 12 * page.w
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 10 * page.w
            anchors.rightMargin: 10 * page.w
            bottomMargin: page.home.isSelecting ? selectionBar.height : 0
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            cellWidth: width / columns
            cellHeight: cellWidth * (page.phone ? 27 / 20 : 16 / 13)
            home: page.home
            delegate: DeviceCell {}
        }

        Rectangle {
            id: selectionBar
            objectName: "selectionBar"
            visible: page.home.isSelecting
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 56 * page.w
            color: "#FF1E1E1E"

            Button {
                objectName: "selectionCancel"
                anchors.left: parent.left
                anchors.leftMargin: 12 * page.w
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                onClicked: page.home.cancelDeleteDevices()
                contentItem: Text {
                    text: page.home.cancelText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 15 * page.w
                }
            }
            Text {
                objectName: "selectionCount"
                anchors.centerIn: parent
                text: page.home.selectCountText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15 * page.w
            }
            Button {
                objectName: "selectionDelete"
                anchors.right: parent.right
                anchors.rightMargin: 12 * page.w
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                enabled: page.home.canDelete
                onClicked: page.home.showDeleteDevicesDialog()
                contentItem: Row {
                    spacing: 6 * page.w
                    opacity: page.home.canDelete ? 1.0 : 0.4
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18 * page.w
                        height: width
                        source: "../projectList/images/delete_device.png"
                    }
                    Text {
                        objectName: "selectionDeleteLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.home.deleteText
                        textFormat: Text.PlainText
                        color: page.home.canDelete ? "white" : "grey"
                        font.pixelSize: 15 * page.w
                    }
                }
            }
        }
    }

    CenterRoundedDialog {
        id: deleteDialog
        objectName: "deleteDevicesDialog"
        title: page.home.deleteDialogTitle
        visible: page.home.deleteDialogOpen
        confirmAction: function() { page.home.onDeleteDevicesTap() }
        onClosed: page.home.closeDeleteDevicesDialog()
        Text {
            objectName: "deleteDevicesText"
            Layout.fillWidth: true
            text: page.home.deleteDialogText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#FF666666"
            font.pixelSize: 16 * UiDimens.sp
        }
    }
}
