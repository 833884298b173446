import QtQuick
import QtQuick.Layouts
import widgets

// Every shared control on one page, for a person to look at.
Rectangle {
    id: page
    color: "#0F153E"

    Column {
        id: left
        x: 0
        width: 560
        spacing: 8

        PageHeader { width: left.width; controller: harness.pageHeader() }
        PageHeaderSlamSetting {
            width: left.width
            controller: harness.slamHeader()
            title: "PELLAR-0042 · scanning"
            Text { anchors.verticalCenter: parent.verticalCenter; text: "RTK FIX"; color: "#7CFC9A"; font.pixelSize: 14 }
        }
        Column {
            x: 16
            width: left.width - 32
            VYTextButton {
                width: parent.width; label: "Firmware"
                Text { text: "V2.1.0"; color: "white"; font.pixelSize: 14 }
            }
            VYDivider { width: parent.width }
            VYTextButton {
                width: parent.width; label: "Calibration"
                Text { text: "OK"; color: "white"; font.pixelSize: 14 }
            }
        }
        InkInputRow {
            x: 16
            width: left.width - 32
            label: "Wi-Fi name"
            labelWidth: 140
            Text { text: "ORVEL-LAB"; color: "white"; font.pixelSize: 14 }
        }
        Row {
            x: 16
            spacing: 16
            VYCheckBox { value: true }
            VYCheckBox { value: false }
            NumberStep { controller: harness.numberStep("2.0", true) }
            LoadingIndicator { }
            Rectangle {
                width: 60; height: 30; color: "white"; radius: 4
                ValidateCodeSuffix { anchors.centerIn: parent; controller: harness.codeSuffix(false, true) }
            }
        }
        LabelValueText { x: 16; label: "Serial number"; value: "PL0042" }
        LabelValueText { x: 16; label: "Battery"; value: "" }
        SizedTextButton { x: 16; width: 300; text: "Start scanning"; pressAction: () => {} }
        SizedTextButton { x: 16; width: 300; text: "Disabled" }
        Rectangle {
            x: 16
            width: 320; height: 80; color: "white"; radius: 6
            InputField { x: 10; y: 10; width: 300; label: "Project name" }
        }
    }

    Item {
        id: right
        x: left.width + 20
        width: page.width - x
        height: page.height

        SelectorList {
            x: 0
            y: 10
            height: 260
            items: ["English", "中文简体", "Deutsch", "Français"]
            value: "中文简体"
        }

        CenterRoundedDialog {
            id: rounded
            parent: right
            anchors.centerIn: undefined
            modal: false
            x: 0
            y: 290
            width: 340
            title: "Delete project?"
            leading: Component { Rectangle { width: 20; height: 20; radius: 10; color: "#FF3F67FF" } }
            confirmAction: () => {}
            Text { text: "The project and its files are removed from this computer."; wrapMode: Text.Wrap; Layout.fillWidth: true; color: "#666666"; font.pixelSize: 14 }
        }
    }

    Component.onCompleted: rounded.open()
}
