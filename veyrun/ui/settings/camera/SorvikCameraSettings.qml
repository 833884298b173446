import QtQuick
import Veyrun.L10n
import ui.settings
import widgets

// "Camera Parameters" of a second-generation scanner: the colour camera, and the optical one
// on a sorvik, each written at once; the fault indicator beside the title.
BaseSettingsPage {
    id: camera
    objectName: "sorvikCameraPage"

    // The registered SorvikCameraController.
    required property SorvikCameraController controller
    // The indicator polls while the page is shown.
    readonly property ErrorStateController errorState: SettingsPages.sorvikErrorState(controller, camera)
    // The camera whose anti-flicker picker is open: 0 optical, 1 colour, -1 none.
    property int pickerCamera: -1

    title: S.settingPageCameraParams
    // Every build asks the scanner for the camera information again.
    Component.onCompleted: controller.refresh()

    indicator: ErrorState {
        // The page, through the title row's loader: its id is out of a loaded component's reach.
        readonly property SorvikCameraSettings host: parent.parent.parent as SorvikCameraSettings
        objectName: "sorvikErrorState"
        controller: host.errorState
    }
    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight
        clip: true
        // A press that stops an overshoot would not reach the switches.
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width

            Text {
                objectName: "sorvikCameraWarning"
                visible: camera.controller.cameraHasError
                width: parent.width
                leftPadding: 16 * UiDimens.w
                rightPadding: 16 * UiDimens.w
                text: S.deviceInfoErrorCameraHasErrorCantModify
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "red"
                font.pixelSize: AppStyles.standardFontSize
            }
            CameraSection {
                objectName: "opticalCamera"
                visible: camera.controller.showOptical
                heading: S.sorvikCameraOptical
                isOn: camera.controller.isOpticalOn
                exposureText: camera.controller.opticalExposureText
                onSwitchTapped: (on) => camera.controller.setCameraStatus(0, on)
                onExposureTapped: if (!camera.controller.cameraHasError) camera.pickerCamera = 0
            }
            CameraSection {
                objectName: "colorCamera"
                heading: S.sorvikCameraColor
                isOn: camera.controller.isColorOn
                exposureText: camera.controller.colorExposureText
                onSwitchTapped: (on) => camera.controller.setCameraStatus(1, on)
                onExposureTapped: if (!camera.controller.cameraHasError) camera.pickerCamera = 1
            }
        }
    }
    ExposurePicker {
        parent: camera
        anchors.fill: parent
        visible: camera.pickerCamera >= 0
        choices: camera.controller.exposureChoices
        current: camera.pickerCamera === 0 ? camera.controller.opticalExposureText
                                            : camera.controller.colorExposureText
        onClosed: camera.pickerCamera = -1
        onPicked: (text) => camera.controller.pickExposure(camera.pickerCamera, text)
    }
}
