import QtQuick
import slam.status_dialog

// The status dialog of a second-generation scanner: the header, then the main status view
// while the scanner is connected, else its identity.
StatusDialogFrame {
    id: dialog

    property SlamGen2StatusController controller: null

    tall: controller ? controller.isConnected : false
    onCloseClicked: controller.close()

    StatusHeader {
        id: header
        x: 20
        width: parent.width - 40
        title: dialog.controller ? dialog.controller.title : ""
        firmwareText: dialog.controller ? dialog.controller.firmwareText : ""
        calibText: dialog.controller ? dialog.controller.calibText : ""
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Loader {
            id: mainLoader
            anchors.fill: parent
            active: dialog.controller !== null && dialog.controller.main !== null
            sourceComponent: SlamStatusMain { objectName: "statusMain" }
        }
        Binding {
            target: mainLoader.item
            property: "controller"
            value: dialog.controller ? dialog.controller.main : null
            when: mainLoader.item !== null
        }
        StatusSectionList {
            objectName: "statusIdentity"
            visible: !dialog.controller || dialog.controller.main === null
            anchors.fill: parent
            sections: dialog.controller ? dialog.controller.identity : []
        }
    }
}
