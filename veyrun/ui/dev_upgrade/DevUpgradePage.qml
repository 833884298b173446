import QtQuick
import Veyrun.L10n
import widgets
import ui.dev_upgrade

// The upgrade page of one scanner: the header picture, the two versions, the change-log
// button and "Upgrade now"; the page's result dialog counts the restart down.
Rectangle {
    id: page
    objectName: "devUpgradePage"
    color: "#F2F3F7"

    // The route's scanner.
    required property SlamDevice device
    readonly property DevUpgradePageController upgrade: DevUpgradePages.page(device, page)

    Component.onDestruction: if (upgrade) upgrade.onClose()

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 200
        clip: true

        Image {
            anchors.fill: parent
            source: "../about/images/about_iPad.png"
            fillMode: Image.PreserveAspectCrop
            // The artwork turns with the page, so the back control stands on the same ground.
            mirror: LayoutMirroring.enabled
        }
        PageHeader {
            anchors.left: parent.left
            anchors.top: parent.top
            controller: ControlFactory.pageHeader(page)
        }
        Text {
            objectName: "upgradeTitle"
            anchors.centerIn: parent
            text: S.devUpgradePage
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 28
            font.bold: true
        }
    }

    Rectangle {
        id: panel
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        height: 140
        radius: 8
        color: "white"

        // Anchored, so a right-to-left language puts the versions at the right.
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 24
            y: 28
            spacing: 12

            Text {
                objectName: "latestVersion"
                text: page.upgrade ? page.upgrade.latestText : ""
                textFormat: Text.PlainText
                color: "#3F67FF"
                font.pixelSize: 18
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
            Image {
                objectName: "changeLogButton"
                visible: page.upgrade ? page.upgrade.hasLatest : false
                source: "images/update_content.png"
                width: 28
                height: 28
                anchors.verticalCenter: parent.verticalCenter

                MouseArea {
                    anchors.fill: parent
                    onClicked: page.upgrade.showUpdateDetail()
                }
            }
        }
        Text {
            objectName: "currentVersion"
            anchors.left: parent.left
            anchors.leftMargin: 24
            y: 84
            text: page.upgrade ? page.upgrade.currentText : ""
            textFormat: Text.PlainText
            color: "#333333"
            font.pixelSize: 16
        }
    }

    Rectangle {
        objectName: "upgradeNow"
        visible: page.upgrade ? page.upgrade.needsUpdate : false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        width: 280
        height: 48
        radius: 24
        color: "#3F67FF"

        Text {
            anchors.centerIn: parent
            text: S.devUpgradePageUpgrade
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
        }
        MouseArea {
            anchors.fill: parent
            onClicked: page.upgrade.firmWareUpgrade()
        }
    }

    // The result of an upload, on the page: the count-down or the failure.
    Rectangle {
        objectName: "upgradeResult"
        visible: page.upgrade ? page.upgrade.isResultShown : false
        anchors.fill: parent
        color: "#80000000"

        MouseArea {
            anchors.fill: parent
        }
        Rectangle {
            anchors.centerIn: parent
            width: 360
            height: resultColumn.implicitHeight + 40
            radius: 8
            color: "white"

            Column {
                id: resultColumn
                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 16

                Text {
                    objectName: "upgradeResultTitle"
                    width: parent.width
                    text: page.upgrade ? page.upgrade.resultTitle : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 18
                    font.bold: true
                }
                Text {
                    objectName: "upgradeResultText"
                    width: parent.width
                    text: page.upgrade ? page.upgrade.resultText : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                }
                Text {
                    objectName: "upgradeResultConfirm"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: S.confirm
                    textFormat: Text.PlainText
                    color: "#3F67FF"
                    font.pixelSize: 16

                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.upgrade.closeResult()
                    }
                }
            }
        }
    }
}
