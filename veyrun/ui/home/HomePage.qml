import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Veyrun.L10n
import ui.slam
import widgets
import ui.home

// The desktop preview console: the mode switch with one panel per connection mode at the
// left, the viewer's view settings at the right and the button that opens or closes the
// viewer window. Every decision is the page state's.
Item {
    id: page

    property HomeDesktopPageState pageState: HomePageServices.state
    readonly property HomeDesktopController home: pageState ? pageState.home : null

    Component.onCompleted: page.pageState.initState()
    Component.onDestruction: page.pageState.dispose()

    Connections {
        target: S
        function onLanguageChanged() { page.pageState.refreshTexts() }
    }

    component PanelText: Text {
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 14
    }

    // The panels' shared fields and buttons, each handed the page's state.
    component SerialField: TextField {
        required property HomeDesktopPageState pageState
        objectName: "serialField"
        // Latin text and digits: left to right in every language.
        LayoutMirroring.enabled: false
        Layout.fillWidth: true
        placeholderText: "SerialNumber"
        text: pageState.home.serialText
        enabled: pageState.inputsEnabled
        onTextEdited: pageState.home.serialText = text
    }

    component ConfirmButton: Button {
        id: confirm
        required property HomeDesktopPageState pageState
        objectName: "confirmButton"
        Layout.alignment: Qt.AlignRight
        text: S.confirm
        enabled: pageState.inputsEnabled
        onClicked: pageState.home.startPreview()
        contentItem: Text {
            text: confirm.text
            textFormat: Text.PlainText
            color: confirm.enabled ? "#536DFE" : "#9E9E9E"
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // One connection mode of the switch; `mode` is its ConnectMode value.
    component ModeButton: Button {
        required property HomeDesktopPageState pageState
        required property int mode
        objectName: "mode" + text
        width: 110
        checkable: false
        highlighted: pageState.home.connectMode === mode
        enabled: pageState.modeEnabled[mode]
        onClicked: pageState.home.switchConnectMode(mode)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 24

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 16

                Text {
                    objectName: "title"
                    text: S.desktopHomeTitle
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 24
                    font.bold: true
                }

                Row {
                    objectName: "modeSwitch"
                    spacing: 0

                    // The labels of ConnectMode, in its order; not translated.
                    ModeButton { text: "Internet"; mode: 0; pageState: page.pageState }
                    ModeButton { text: "Link"; mode: 1; pageState: page.pageState }
                    ModeButton { text: "LAN"; mode: 2; pageState: page.pageState }
                }

                StackLayout {
                    objectName: "modePanels"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: page.home.connectMode

                    ColumnLayout {
                        objectName: "internetPanel"
                        spacing: 12
                        SerialField { pageState: page.pageState }
                        ConfirmButton { pageState: page.pageState }
                        PanelText {
                            objectName: "internetStatusText"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: page.home.internetStatusText
                            wrapMode: Text.Wrap
                        }
                        Item { Layout.fillHeight: true }
                    }

                    ColumnLayout {
                        objectName: "linkPanel"
                        spacing: 12
                        SerialField { pageState: page.pageState }
                        TextField {
                            objectName: "codeField"
                            // Latin text and digits: left to right in every language.
                            LayoutMirroring.enabled: false
                            Layout.fillWidth: true
                            placeholderText: S.forwardServiceParamCode
                            text: page.home.codeText
                            enabled: page.pageState.inputsEnabled
                            maximumLength: 6
                            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                            inputMethodHints: Qt.ImhDigitsOnly
                            font.pixelSize: 28
                            font.bold: true
                            font.letterSpacing: 8
                            onTextEdited: page.home.codeText = text
                        }
                        ConfirmButton { pageState: page.pageState }
                        Rectangle {
                            objectName: "statusBox"
                            Layout.fillWidth: true
                            implicitHeight: statusColumn.implicitHeight + 24
                            radius: 8
                            color: "#1C1F3A"

                            ColumnLayout {
                                id: statusColumn
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 6

                                RowLayout {
                                    spacing: 16
                                    PanelText { text: S.linkPageStatusPanelStats; font.bold: true }
                                    // Each figure with its unit is a text of its own, so it
                                    // reads left to right inside right-to-left text too.
                                    Row {
                                        PanelText { text: S.linkPageStatusPanelReceived + ":" }
                                        PanelText {
                                            objectName: "receivedText"
                                            text: page.pageState.receivedText
                                            font.family: "monospace"
                                        }
                                    }
                                    Row {
                                        PanelText { text: S.linkPageStatusPanelSpeed + ":" }
                                        PanelText {
                                            objectName: "speedText"
                                            text: page.pageState.speedText
                                            font.family: "monospace"
                                        }
                                    }
                                }
                                PanelText {
                                    objectName: "linkStatusText"
                                    Layout.fillWidth: true
                                    visible: text !== ""
                                    text: page.home.linkStatusText
                                    wrapMode: Text.Wrap
                                }
                                RowLayout {
                                    spacing: 16
                                    PanelText { text: S.linkPageStatusPanelStatus; font.bold: true }
                                    PanelText { text: S.linkPageStatusPanelWorkState }
                                    PanelText {
                                        objectName: "workStateText"
                                        text: page.pageState.workStateText
                                    }
                                    PanelText { text: S.linkPageStatusPanelMappingState }
                                    PanelText {
                                        objectName: "mappingStateText"
                                        text: page.pageState.mappingStateText
                                    }
                                }
                            }
                        }
                        Item { Layout.fillHeight: true }
                    }

                    LanPanel {
                        objectName: "lanPanel"
                        forwarding: page.pageState.forwarding
                        devices: page.pageState.devices
                    }
                }
            }

            Item {
                objectName: "sidePanel"
                Layout.preferredWidth: 260
                Layout.fillHeight: true

                ColumnLayout {
                    id: viewSettings
                    anchors.fill: parent
                    spacing: 14

                    PreviewControlButton {
                        objectName: "followButton"
                        side: 50
                        tooltipText: S.settingsPreviewFollowModeTip
                        selected: page.home.followMode
                        onClicked: page.home.switchFollowMode()
                        Image {
                            anchors.centerIn: parent
                            width: 28
                            height: 28
                            source: "images/focus.svg"
                            sourceSize.width: 28
                            sourceSize.height: 28
                            opacity: page.home.followMode ? 1 : 0.45
                        }
                    }

                    PointCloudViewModeButton {
                        objectName: "viewModeButton"
                        size: 50
                        dimension: page.home.viewDimension
                        onChanged: (dimension) => page.home.setViewDimension(dimension)
                    }

                    PreviewControlButton {
                        objectName: "xrayButton"
                        side: 50
                        tooltipText: S.settingsPreviewX_ray
                        selected: page.home.isXray
                        onClicked: page.home.setRenderMode()
                        Image {
                            anchors.centerIn: parent
                            width: 28
                            height: 28
                            source: "images/xray.svg"
                            sourceSize.width: 28
                            sourceSize.height: 28
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        PanelText { text: S.settingsPreviewPointSize; Layout.fillWidth: true }
                        TextField {
                            objectName: "pointSizeText"
                            // Latin text and digits: left to right in every language.
                            LayoutMirroring.enabled: false
                            readOnly: true
                            implicitWidth: 56
                            text: page.pageState.pointSizeText
                        }
                    }
                    Slider {
                        objectName: "pointSizeSlider"
                        Layout.fillWidth: true
                        from: 1
                        to: 5
                        value: page.home.pointSize
                        onMoved: page.home.setPointSize(value)
                    }

                    PanelText {
                        objectName: "resolutionText"
                        text: S.settingsPreviewPointCloudResolution + page.pageState.resolutionText
                    }
                    Slider {
                        objectName: "resolutionSlider"
                        Layout.fillWidth: true
                        from: 0.02
                        to: 0.3
                        value: page.home.modelResolution
                        onMoved: page.home.setModelResolutions(value)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        PanelText { text: S.settingsPreviewColorMode; Layout.fillWidth: true }
                        RenderModeButton {
                            objectName: "colorModeButton"
                            controller: page.pageState.renderMode
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        PanelText { text: S.settingsPointCloudSaveToLas; Layout.fillWidth: true }
                        Switch {
                            objectName: "lasSwitch"
                            checked: page.home.lasRecording
                            onToggled: {
                                page.home.setPointCloudToLasFileEnable(checked)
                                checked = Qt.binding(() => page.home.lasRecording)
                            }
                        }
                    }

                    PanelText { text: S.settingsPointCloudSavePath }
                    RowLayout {
                        Layout.fillWidth: true
                        PanelText {
                            objectName: "lasFolderText"
                            Layout.fillWidth: true
                            text: page.home.lasFolder
                            color: "#8E8E93"
                            elide: Text.ElideMiddle
                        }
                        Button {
                            objectName: "lasFolderButton"
                            visible: page.pageState.canChooseLasFolder
                            text: "…"
                            implicitWidth: 36
                            onClicked: folderPicker.open()
                        }
                    }

                    Item { Layout.fillHeight: true }
                }

                // Until a viewer window is open the view settings take no input.
                Rectangle {
                    objectName: "sidePanelLayer"
                    anchors.fill: viewSettings
                    visible: !page.pageState.sidePanelLive
                    color: "#B3000000"
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.AllButtons
                        hoverEnabled: true
                        onWheel: (wheel) => { wheel.accepted = true }
                    }
                }
            }
        }

        StyledButton {
            objectName: "previewButton"
            Layout.fillWidth: true
            buttonStyle: AppStyles.desktopButtonStyle
            text: page.pageState.previewButtonText
            onClicked: page.pageState.togglePreviewWindow()
        }
    }

    FolderDialog {
        id: folderPicker
        currentFolder: page.pageState.lasPickerFolder
        onAccepted: page.pageState.chooseLasFolder(selectedFolder)
    }
}
