import QtQuick

// The status dialog of a second-generation scanner: the header, then the main status view
// while the scanner is connected, else its identity.
StatusDialogFrame {
    id: dialog

    property var controller

    tall: controller ? controller.isConnected : false
    onCloseClicked: controller.close()

    StatusHeader {
        id: header
        x: 20
        width: parent.width - 40
        dialog: dialog.controller
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Loader {
            anchors.fill: parent
            active: dialog.controller !== null && dialog.controller.main !== null
            sourceComponent: SlamStatusMain {
                objectName: "statusMain"
                controller: dialog.controller.main
            }
        }
        StatusSectionList {
            objectName: "statusIdentity"
            visible: !dialog.controller || dialog.controller.main === null
            anchors.fill: parent
            sections: dialog.controller ? dialog.controller.identity : []
        }
    }
}
