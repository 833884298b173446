import QtQuick
import Veyrun.L10n
import ui.settings
import widgets

// "Camera Parameters" of a first-generation scanner: the switch, and while the camera was on
// at load the photo interval and anti-flicker; the fault indicator beside the title once loaded.
BaseSettingsPage {
    id: camera
    objectName: "pellarCameraPage"

    // A CameraSettingsController.
    required property CameraSettingsController controller
    property bool pickerOpen: false

    title: S.settingPageCameraParams
    indicator: ErrorState {
        // The page, through the title row's loader: its id is out of a loaded component's reach.
        readonly property CameraSettings host: parent.parent.parent as CameraSettings
        objectName: "pellarErrorState"
        visible: host.controller.errorState !== null
        controller: host.controller.errorState
    }

    Column {
        width: parent.width

        SettingSwitchRow {
            objectName: "cameraOnOff"
            label: S.settingPageCameraParamsLabelOnOff
            checked: camera.controller.isCameraOn
            switchEnabled: camera.controller.isLoaded
            onToggled: (on) => camera.controller.setCameraOn(on)
        }
        SettingDivider { visible: intervalRow.visible }
        Rectangle {
            id: intervalRow
            objectName: "intervalRow"
            visible: camera.controller.showCameraContent
            width: parent.width
            height: 52 * UiDimens.w
            color: AppStyles.vyColorTextBg

            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16 * UiDimens.w
                anchors.verticalCenter: parent.verticalCenter
                text: S.settingPageCameraParamsLabelInterval
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: AppStyles.standardFontSize
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16 * UiDimens.w
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8 * UiDimens.w

                NumberStep {
                    objectName: "intervalStepper"
                    controller: camera.controller.stepper
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.settingPageCameraParamsLabelIntervalUnit
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: AppStyles.standardFontSize
                }
            }
        }
        SettingDivider { visible: exposureRow.visible }
        SettingButton {
            id: exposureRow
            objectName: "exposureRow"
            visible: camera.controller.showCameraContent && camera.controller.showExposure
            label: S.settingsPageDeviceCameraParamsExposureFreq
            valueText: camera.controller.exposureText
            onPressed: if (camera.controller.canPickExposure) camera.pickerOpen = true
        }
        Text {
            objectName: "cameraNotice"
            visible: camera.controller.showNotice
            width: parent.width
            leftPadding: 16 * UiDimens.w
            rightPadding: 16 * UiDimens.w
            topPadding: 12 * UiDimens.w
            text: camera.controller.noticeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "red"
            font.pixelSize: AppStyles.standardFontSize
        }
    }
    ExposurePicker {
        parent: camera
        anchors.fill: parent
        visible: camera.pickerOpen
        choices: camera.controller.exposureChoices
        current: camera.controller.exposureText
        onClosed: camera.pickerOpen = false
        onPicked: (text) => camera.controller.pickExposure(text)
    }
}
