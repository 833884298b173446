import QtQuick
import widgets

// The main status view of a second-generation scanner; a diagnostics screen appends its own
// buttons as children. The motor-speed dialog and the battery view open over the window.
Item {
    id: main

    property var controller
    default property alias extraChildren: sections.extraChildren

    StatusSectionList {
        id: sections
        objectName: "statusMainSections"
        anchors.fill: parent
        view: main.controller
        sections: main.controller ? main.controller.sections : []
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
