import QtQuick
import Veyrun.L10n
import ui.slam

// The control-point controls over the work page's view: square buttons with white labels, in
// a run that is horizontal on a wide screen and vertical otherwise.
Flow {
    id: controls

    required property RecordPointControls controller
    property bool wide: true

    flow: wide ? Flow.LeftToRight : Flow.TopToBottom
    spacing: 12

    component Entry: Column {
        id: entry
        property alias source: button.source
        property alias label: caption.text
        property alias isSelected: button.isSelected
        property string buttonName
        signal tapped()
        spacing: 4
        SlamViewCircleButton {
            id: button
            objectName: entry.buttonName
            anchors.horizontalCenter: parent.horizontalCenter
            onClicked: entry.tapped()
        }
        Text {
            id: caption
            objectName: entry.buttonName + "Label"
            anchors.horizontalCenter: parent.horizontalCenter
            color: "white"
            font.pixelSize: 11
            textFormat: Text.PlainText
        }
    }

    Entry {
        visible: controls.controller.showModeButton
        buttonName: "gcpModeButton"
        source: Qt.resolvedUrl(controls.controller.recordPointMode ? "images/icon_gcp_close.png" : "images/icon_gcp.png")
        label: S.slamPageControlPointMode
        isSelected: controls.controller.recordPointMode
        onTapped: controls.controller.switchMode()
    }
    Entry {
        visible: controls.controller.showAdd
        buttonName: "addGcpButton"
        source: Qt.resolvedUrl("images/icon_gcp_add.png")
        label: S.slamPageControlPointAdd("control")
        isSelected: true
        onTapped: controls.controller.addGcp()
    }
    Entry {
        visible: controls.controller.showStatic
        buttonName: "staticButton"
        source: Qt.resolvedUrl("images/icon_gcp_static_mode.png")
        label: S.slamPageControlPointStaticMode
        isSelected: true
        onTapped: controls.controller.startStatic()
    }
    Entry {
        visible: controls.controller.showAddFeature
        buttonName: "addFeatureButton"
        source: Qt.resolvedUrl("images/icon_gcp_add_feature.png")
        label: S.slamPageControlPointAddFeature
        isSelected: true
        onTapped: controls.controller.addFeature()
    }
    Entry {
        visible: controls.controller.showPointList
        buttonName: "pointListButton"
        source: Qt.resolvedUrl("images/icon_gcp_list.png")
        label: S.slamPageControlPointList
        isSelected: true
        onTapped: controls.controller.openPointList()
    }
}
