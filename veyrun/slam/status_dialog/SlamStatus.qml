import QtQuick
import slam.status_dialog

// The status dialog of a first-generation scanner. Opened while the scanner was not
// connected it shows only the header and the identity, in a 250-unit box.
StatusDialogFrame {
    id: dialog

    property SlamStatusController controller: null

    tall: controller ? controller.connectedAtOpen : false
    onCloseClicked: controller.close()

    StatusHeader {
        id: header
        x: 20
        width: parent.width - 40
        title: dialog.controller ? dialog.controller.title : ""
        firmwareText: dialog.controller ? dialog.controller.firmwareText : ""
        calibText: dialog.controller ? dialog.controller.calibText : ""
    }

    StatusSectionList {
        objectName: "statusSections"
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sections: dialog.controller ? dialog.controller.sections : []
        controlsMode: dialog.controller ? dialog.controller.controlsMode : ""
        speedLabel: dialog.controller ? dialog.controller.speedLabel : ""
        speed: dialog.controller ? dialog.controller.speed : null
        logLabel: dialog.controller ? dialog.controller.logLabel : ""
        logEnabled: dialog.controller ? dialog.controller.logEnabled : false
        onLogToggled: (enabled) => dialog.controller.setLogEnabled(enabled)
    }

    MotorSpeedDialog {
        parent: dialog
        anchors.fill: parent
        z: 10
        control: dialog.controller ? dialog.controller.speed : null
    }
}
