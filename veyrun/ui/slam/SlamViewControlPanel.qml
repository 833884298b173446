import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Veyrun.L10n
import ui.slam

// The work page's view control panel: X-ray, colour mode, point size and resolution, each
// straight on the viewer through the panel's controller, which reads the viewer's values again
// at every showing.
Item {
    id: panel

    required property SlamViewControlPanelController controller
    required property RenderModeButtonController renderModeController
    // What lies behind the panel; strongly blurred when given.
    property Item backdrop: null

    height: (panel.Window.height > 0 ? panel.Window.height : 600) * 0.4

    onVisibleChanged: if (visible) panel.controller.initValue()
    Component.onCompleted: panel.controller.initValue()

    ShaderEffectSource {
        id: backdropSource
        sourceItem: panel.backdrop
        sourceRect: panel.backdrop ? panel.mapToItem(panel.backdrop, 0, 0, panel.width, panel.height)
                                   : Qt.rect(0, 0, 0, 0)
        visible: false
    }
    FastBlur {
        anchors.fill: parent
        visible: panel.backdrop !== null
        source: backdropSource
        radius: 64
    }
    Rectangle {
        objectName: "panelBackground"
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.87)
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: column.implicitHeight
        clip: true

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 10

            Label {
                text: S.settingsPreviewX_ray
                textFormat: Text.PlainText
                color: "white"
            }
            SlamViewCircleButton {
                objectName: "xrayButton"
                source: "../home/images/xray.svg"
                isSelected: panel.controller.isXray
                onClicked: panel.controller.setRenderMode()
            }

            Label {
                text: S.settingsPreviewColorMode
                textFormat: Text.PlainText
                color: "white"
            }
            RenderModeButton {
                objectName: "colorModeButton"
                controller: panel.renderModeController
            }

            Label {
                objectName: "pointSizeTitle"
                text: panel.controller.pointSizeTitle
                textFormat: Text.PlainText
                color: "white"
            }
            Slider {
                objectName: "pointSizeSlider"
                Layout.fillWidth: true
                from: panel.controller.minPointSize
                to: panel.controller.maxPointSize
                value: panel.controller.pointSizeSliderValue
                onMoved: panel.controller.setPointSize(value)
            }

            Label {
                objectName: "resolutionTitle"
                text: panel.controller.resolutionTitle
                textFormat: Text.PlainText
                color: "white"
            }
            Slider {
                objectName: "resolutionSlider"
                Layout.fillWidth: true
                from: panel.controller.minModelResolution
                to: panel.controller.maxModelResolution
                value: panel.controller.resolutionSliderValue
                onMoved: panel.controller.setModelResolutions(value)
            }
        }
    }
}
