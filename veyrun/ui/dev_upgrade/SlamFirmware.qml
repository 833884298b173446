import QtQuick
import Veyrun.L10n
import widgets
import ui.dev_upgrade

// The firmware list: the title bar with its back button, per family the latest release, a
// check mark or the Download button, and the refresh button; a tap on a card shows the change
// log.
Rectangle {
    id: page
    objectName: "slamFirmwarePage"
    color: "#1B1E30"

    readonly property SlamFirmwareController controller: SlamFirmwarePages.to()

    Item {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Math.max(56, backHeader.height)

        // The title bar's way back, which the desktop needs: no system back key there.
        PageHeader {
            id: backHeader
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: implicitHeight
            controller: ControlFactory.pageHeader(page)
        }
        Text {
            objectName: "firmwareTitle"
            anchors.centerIn: parent
            text: S.firmwareUpgradeTitle
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 18
        }
    }

    FirmwareList {
        objectName: "firmwareList"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 10
        clip: true
        controller: page.controller
        model: page.controller ? page.controller.entries : null

        delegate: Rectangle {
            id: card
            required property int family
            required property string title
            required property string versionText
            required property bool isLoading
            required property bool showDone
            required property bool showDownload
            readonly property SlamFirmwareController controller:
                (ListView.view as FirmwareList).controller

            objectName: "firmwareCard_" + title
            width: ListView.view.width
            height: 64
            radius: 5
            color: "#AA354055"

            MouseArea {
                anchors.fill: parent
                onClicked: card.controller.showFirmwareInfo(card.family)
            }

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                Text {
                    text: card.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
                LoadingIndicator {
                    objectName: "firmwareLoading_" + card.title
                    visible: card.isLoading
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "firmwareVersion_" + card.title
                    visible: !card.isLoading
                    text: card.versionText
                    textFormat: Text.PlainText
                    color: "lightgrey"
                    font.pixelSize: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Text {
                objectName: "firmwareDone_" + card.title
                visible: card.showDone
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2713"
                color: "#4CAF50"
                font.pixelSize: 24
                font.bold: true
            }

            Rectangle {
                objectName: "firmwareDownload_" + card.title
                visible: card.showDownload
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(88, downloadLabel.implicitWidth + 24)
                height: 32
                radius: 4
                color: "#4063B0"

                Text {
                    id: downloadLabel
                    anchors.centerIn: parent
                    text: S.download
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: card.controller.download(card.family)
                }
            }
        }
    }

    Rectangle {
        objectName: "firmwareRefresh"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: 56
        height: 56
        radius: 28
        color: "#4063B0"

        LoadingIndicator {
            objectName: "firmwareRefreshing"
            anchors.centerIn: parent
            visible: page.controller ? page.controller.isRefreshing : false
        }
        Text {
            objectName: "firmwareRefreshIcon"
            anchors.centerIn: parent
            visible: page.controller ? !page.controller.isRefreshing : true
            text: "\u21bb"
            color: "white"
            font.pixelSize: 28
        }
        MouseArea {
            anchors.fill: parent
            onClicked: page.controller.refresh()
        }
    }
}
