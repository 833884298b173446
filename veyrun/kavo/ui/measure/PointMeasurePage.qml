import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavo.ui
import Kavo.L10n as Kavo
import "../ThemeColor.js" as ThemeColor
import widgets

// Point measurement: the point's name, the number of samples, the smoothing and the phase
// centre height, and the start button over the bottom edge. The page's controller does the
// rest; this only lays out and binds.
Rectangle {
    id: page

    property var routeArgument
    readonly property PointMeasureController controller: MeasurePages.createPointMeasure(page)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.pointMeasurement
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: rows.implicitHeight + 2 * 20 * UiDimens.w
        clip: true

        ColumnLayout {
            id: rows
            x: 20 * UiDimens.w
            y: 20 * UiDimens.w
            width: page.width - 2 * 20 * UiDimens.w
            spacing: 0

            SettingTextFieldItem {
                id: nameRow
                objectName: "pointNameRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "pointNameField"
                label: Kavo.S.pointName
                errorText: page.controller.nameError
                text: page.controller.nameText
                onEdited: (text) => page.controller.editName(text)
            }
            SettingTabSelectItem {
                objectName: "samplingRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                label: Kavo.S.samplingTimes
                tabs: page.controller.samplingTabs
                selectedIndex: page.controller.samplingIndex
                onSelect: (index) => page.controller.chooseSampling(index)
            }
            SettingSelectItem {
                objectName: "smoothingRow"
                Layout.fillWidth: true
                label: Kavo.S.smoothingType
                value: Kavo.S.samplingAverage
                enabled: false
            }
            SettingTextFieldItem {
                id: heightRow
                objectName: "heightRow"
                Layout.fillWidth: true
                Layout.bottomMargin: 20 * UiDimens.w
                fieldName: "heightField"
                label: Kavo.S.phraseCenterHeightM
                text: page.controller.heightText
                filter: heightFilter
                onEdited: (text) => page.controller.editHeight(text)

                ToolButton {
                    objectName: "schematicHelp"
                    width: 44 * UiDimens.w
                    height: 44 * UiDimens.w
                    onClicked: page.controller.openSchematic()
                    contentItem: Text {
                        text: "?"
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: "white"
                        font.bold: true
                        font.pixelSize: 16 * UiDimens.sp
                    }
                    background: Rectangle {
                        radius: width / 2
                        color: ThemeColor.primary
                        scale: 0.6
                    }
                }
            }
            FormatterBinding {
                id: heightFilter
                target: heightRow.field
                kind: "antennaHeight"
            }
            // Room under the last row, so that the button does not cover it.
            Item { Layout.preferredHeight: 80 * UiDimens.w }
        }
    }

    CommonButton {
        objectName: "startButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20 * UiDimens.w
        width: parent.width
        text: page.controller.isMeasuring ? Kavo.S.measuring : Kavo.S.start
        enabled: page.controller.canStart
        onPressed: {
            page.controller.start()
            page.forceActiveFocus()
        }
    }
}
