import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import ui.settings
import widgets

// "Point Cloud Display": the hidden publish switch, the global preview, the render level and
// the empty area whose five quick taps show or hide the publish switch.
BaseSettingsPage {
    id: pointCloud
    objectName: "pointCloudSettingsPage"

    // A PointCloudSettingsController.
    required property PointCloudSettingsController controller

    title: S.settingsPointCloud

    Column {
        width: parent.width

        SettingSwitchRow {
            objectName: "cloudPreviewRow"
            visible: pointCloud.controller.isShowPointCloud
            label: pointCloud.controller.cloudPreviewLabel
            checked: pointCloud.controller.cloudPreviewEnabled
            onToggled: (on) => pointCloud.controller.onChanged(on)
        }
        SettingDivider { visible: pointCloud.controller.isShowPointCloud }
        SettingSwitchRow {
            objectName: "globalPreviewRow"
            label: S.settingsPointCloud_GlobalPreview
            checked: pointCloud.controller.globalPreviewEnabled
            onToggled: (on) => pointCloud.controller.setGlobalPreviewEnabled(on)
        }
        Rectangle {
            width: parent.width
            height: note.implicitHeight + 12 * UiDimens.w
            color: AppStyles.vyColorTextBg

            Text {
                id: note
                x: 16 * UiDimens.w
                width: parent.width - 32 * UiDimens.w
                text: S.settingsPointCloud_GlobalPreviewDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.4)
                font.pixelSize: AppStyles.standardFontSize - 2
            }
        }
        SettingDivider {}
        Rectangle {
            width: parent.width
            height: level.implicitHeight + 24 * UiDimens.w
            color: AppStyles.vyColorTextBg

            Column {
                id: level
                x: 16 * UiDimens.w
                y: 12 * UiDimens.w
                width: parent.width - 32 * UiDimens.w
                spacing: 8 * UiDimens.w

                Text {
                    text: S.slamSettingsPointCloudRenderPerformance
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: AppStyles.standardFontSize
                }
                Row {
                    width: parent.width
                    Repeater {
                        model: [S.performanceLow, S.performanceNormal, S.performanceHigh,
                            S.performanceVeryHigh]
                        Text {
                            required property string modelData
                            // The row's column: its id is out of a delegate's reach.
                            width: parent ? parent.parent.width / 4 : 0
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: AppStyles.standardFontSize - 1
                        }
                    }
                }
                Slider {
                    objectName: "renderLevelSlider"
                    width: parent.width
                    from: 1
                    to: 4
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: pointCloud.controller.renderLevel
                    onMoved: pointCloud.controller.setRenderLevel(value)
                }
                Text {
                    width: parent.width
                    text: S.slamSettingsPointCloudRenderPerformanceNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font.pixelSize: AppStyles.standardFontSize - 2
                }
            }
        }
        Item {
            objectName: "hiddenTapArea"
            width: UiDimens.screenWidth
            height: 50 * UiDimens.w

            MouseArea {
                anchors.fill: parent
                onClicked: pointCloud.controller.onTap()
            }
        }
    }
}
