import QtQuick
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import "../../ThemeColor.js" as ThemeColor
import widgets

// The APN form: the receiver's setting ("RTK", the password masked), the SIM's identities,
// the three fields, the operator's presets when there are any, and "save".
Item {
    id: form

    // The page's controller (ApnSettingsController).
    property ApnSettingsController controller
    readonly property SimInfoController sim: controller ? controller.simInfo : null

    component PanelText: Text {
        textFormat: Text.PlainText
        color: ThemeColor.textPrimary
        font.pixelSize: 14 * UiDimens.sp
        elide: Text.ElideRight
    }

    Flickable {
        id: flick
        objectName: "apnFormFlick"
        anchors.top: parent.top
        anchors.bottom: saveButton.top
        anchors.bottomMargin: 10 * UiDimens.w
        width: parent.width
        contentHeight: rows.implicitHeight + 2 * 20 * UiDimens.w
        clip: true

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: form.width - 2 * 20 * UiDimens.w
            spacing: 6 * UiDimens.w

            SettingLabel { text: "RTK" }
            Rectangle {
                objectName: "rtkPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: rtkColumn.implicitHeight + 2 * 12 * UiDimens.w
                Layout.bottomMargin: 14 * UiDimens.w
                radius: 6 * UiDimens.w
                color: "white"

                Column {
                    id: rtkColumn
                    x: 12 * UiDimens.w
                    y: 12 * UiDimens.w
                    width: parent.width - 2 * 12 * UiDimens.w
                    spacing: 8 * UiDimens.w

                    PanelText {
                        objectName: "deviceApnText"
                        width: parent.width
                        text: "APN  " + form.controller.deviceApnText
                    }
                    Row {
                        width: parent.width
                        PanelText {
                            objectName: "deviceUsernameText"
                            width: parent.width / 2
                            text: Kavo.S.username + "  " + form.controller.deviceUsernameText
                        }
                        PanelText {
                            objectName: "devicePasswordText"
                            width: parent.width / 2
                            text: Kavo.S.password + "  " + form.controller.devicePasswordText
                        }
                    }
                }
            }

            SettingLabel { text: "SIM" }
            Rectangle {
                objectName: "simPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: simRow.implicitHeight + 2 * 12 * UiDimens.w
                Layout.bottomMargin: 14 * UiDimens.w
                radius: 6 * UiDimens.w
                color: "white"

                Row {
                    id: simRow
                    x: 12 * UiDimens.w
                    y: 12 * UiDimens.w
                    width: parent.width - 2 * 12 * UiDimens.w
                    PanelText {
                        objectName: "imeiText"
                        width: parent.width / 2
                        font.pixelSize: 12 * UiDimens.sp
                        text: "IMEI  " + (form.sim ? form.sim.imeiText : "--")
                    }
                    PanelText {
                        objectName: "imsiText"
                        width: parent.width / 2
                        font.pixelSize: 12 * UiDimens.sp
                        text: "IMSI  " + (form.sim ? form.sim.imsiText : "--")
                    }
                }
            }

            SettingTextFieldItem {
                objectName: "apnRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 14 * UiDimens.w
                fieldName: "apnField"
                label: Kavo.S.apn
                text: form.controller.apnName
                maximumLength: form.controller.apnMaxLength
                enabled: !form.controller.saving
                onEdited: (text) => form.controller.setApnName(text)
            }
            SettingTextFieldItem {
                objectName: "usernameRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 14 * UiDimens.w
                fieldName: "usernameField"
                label: Kavo.S.username
                text: form.controller.username
                maximumLength: form.controller.usernameMaxLength
                enabled: !form.controller.saving
                onEdited: (text) => form.controller.setUsername(text)
            }
            SettingTextFieldItem {
                objectName: "passwordRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 14 * UiDimens.w
                fieldName: "passwordField"
                label: Kavo.S.password
                text: form.controller.password
                obscureText: true
                maximumLength: form.controller.passwordMaxLength
                enabled: !form.controller.saving
                onEdited: (text) => form.controller.setPassword(text)
            }

            SettingLabel {
                visible: presetList.count > 0
                text: Kavo.S.preset
            }
            ListView {
                id: presetList
                objectName: "presetList"
                visible: count > 0
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? form.Window.height * 0.3 : 0
                clip: true
                model: form.controller.presets
                delegate: Item {
                    id: preset
                    required property int index
                    required property var modelData
                    objectName: "presetRow"
                    width: ListView.view.width
                    height: 40 * UiDimens.w

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12 * UiDimens.w
                        PanelText {
                            text: preset.modelData.carrier
                            font.bold: true
                        }
                        PanelText {
                            text: "  " + preset.modelData.apn
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: form.controller.choosePreset(preset.index)
                    }
                }
            }
        }
    }

    CommonButton {
        id: saveButton
        objectName: "saveButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10 * UiDimens.w
        width: parent.width
        text: Kavo.S.save
        enabled: !form.controller.saving
        onPressed: {
            // The keyboard goes with the focus.
            form.forceActiveFocus()
            form.controller.save()
        }
    }
}
