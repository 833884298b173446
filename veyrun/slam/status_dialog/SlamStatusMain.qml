import QtQuick
import widgets
import slam.status_dialog

// The main status view of a second-generation scanner; a diagnostics screen appends its own
// buttons as children. The motor-speed dialog and the battery view open over the window.
Item {
    id: main

    property SlamStatusMainController controller: null
    default property alias extraChildren: sections.extraChildren

    StatusSectionList {
        id: sections
        objectName: "statusMainSections"
        anchors.fill: parent
        sections: main.controller ? main.controller.sections : []
        controlsMode: main.controller ? main.controller.controlsMode : ""
        speedLabel: main.controller ? main.controller.speedLabel : ""
        speed: main.controller ? main.controller.speed : null
        logLabel: main.controller ? main.controller.logLabel : ""
        logEnabled: main.controller ? main.controller.logEnabled : false
        onLogToggled: (enabled) => main.controller.setLogEnabled(enabled)
        onSafetyClicked: main.controller.openBattery()
    }

    MotorSpeedDialog {
        parent: main.Window.contentItem ? main.Window.contentItem : main
        anchors.fill: parent
        z: 10
        control: main.controller ? main.controller.speed : null
    }

    BatteryStateWidgetSorvik {
        parent: main.Window.contentItem ? main.Window.contentItem : main
        anchors.fill: parent
        z: 10
        controller: main.controller ? main.controller.batteryView : null
    }
}
