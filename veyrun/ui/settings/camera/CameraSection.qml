import QtQuick
import Veyrun.L10n
import ui.settings
import widgets

// One camera of a second-generation scanner: heading, switch and anti-flicker row.
Column {
    id: section

    property string heading
    property bool isOn: false
    property string exposureText

    signal switchTapped(bool on)
    signal exposureTapped()

    width: parent ? parent.width : implicitWidth
    spacing: 0

    Text {
        objectName: section.objectName + "_heading"
        leftPadding: 16 * UiDimens.w
        topPadding: 12 * UiDimens.w
        bottomPadding: 8 * UiDimens.w
        text: section.heading
        textFormat: Text.PlainText
        color: "white"
        font.bold: true
        font.pixelSize: AppStyles.standardFontSize + 2
    }
    SettingSwitchRow {
        objectName: section.objectName + "_onOff"
        label: S.settingPageCameraParamsLabelOnOff
        checked: section.isOn
        onToggled: (on) => section.switchTapped(on)
    }
    SettingDivider {}
    SettingButton {
        objectName: section.objectName + "_exposure"
        label: S.settingsPageDeviceCameraParamsExposureFreq
        valueText: section.exposureText
        onPressed: section.exposureTapped()
    }
}
