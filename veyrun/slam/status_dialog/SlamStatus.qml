import QtQuick

// The status dialog of a first-generation scanner. Opened while the scanner was not
// connected it shows only the header and the identity, in a 250-unit box.
StatusDialogFrame {
    id: dialog

    property var controller

    tall: controller ? controller.connectedAtOpen : false
    onCloseClicked: controller.close()

    StatusHeader {
        id: header
        x: 20
        width: parent.width - 40
        dialog: dialog.controller
    }

    StatusSectionList {
        objectName: "statusSections"
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        view: dialog.controller
        sections: dialog.controller ? dialog.controller.sections : []
    }

    MotorSpeedDialog {
        parent: dialog
        anchors.fill: parent
        z: 10
        control: dialog.controller ? dialog.controller.speed : null
    }
}
