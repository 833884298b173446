import QtQuick
import kavo.ui
import "../../ThemeColor.js" as ThemeColor
import widgets

// The operator's presets of the APN form: carrier and APN per row; a tap fills the form.
ListView {
    property ApnSettingsController controller

    component PresetText: Text {
        textFormat: Text.PlainText
        color: ThemeColor.textPrimary
        font.pixelSize: 14 * UiDimens.sp
        elide: Text.ElideRight
    }

    clip: true
    model: controller ? controller.presets : []
    delegate: Item {
        id: preset
        required property int index
        required property var modelData
        readonly property ApnPresetList owner: ListView.view as ApnPresetList
        objectName: "presetRow"
        width: owner ? owner.width : 0
        height: 40 * UiDimens.w

        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 12 * UiDimens.w
            PresetText {
                text: preset.modelData.carrier
                font.bold: true
            }
            PresetText {
                text: "  " + preset.modelData.apn
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: preset.owner.controller.choosePreset(preset.index)
        }
    }
}
