import QtQuick
import QtQuick.Controls
import widgets
import ui.slam

// The working view: the viewer's area (the native viewer draws its own window), the view
// buttons, start/stop, the control-point controls while working, the sliding view panel and
// the static count-down.
Rectangle {
    id: view
    objectName: "slamWorkingPage"

    // A SlamPage; its working view state and controls are made while this view shows.
    required property SlamPageState slam
    property bool portrait: height >= width
    property real headerHeight: 60

    readonly property real w: UiDimens.w
    readonly property SlamWorkingPageState state: slam ? slam.working : null
    readonly property SlamPageController controller: slam ? slam.controller : null
    readonly property RecordPointControls points: slam ? slam.recordPointControls : null
    readonly property bool working: controller ? controller.isWorking : false
    readonly property bool panelOpen: state ? state.isPanelOpen : false
    // Right-to-left languages put the start/stop button at the left.
    readonly property bool mirrored: LayoutMirroring.enabled

    color: "#101418"

    Item {
        id: pointCloudView
        objectName: "pointCloudView"
        anchors.fill: parent
        visible: view.state ? view.state.areaVisible : false
    }

    Column {
        objectName: "viewButtons"
        anchors.left: parent.left
        anchors.leftMargin: 16 * view.w
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (view.portrait ? 130 : 40) * view.w
        spacing: 12 * view.w

        SlamViewCircleButton {
            objectName: "clearButton"
            visible: view.slam ? view.slam.isDev : false
            source: "images/icon_clear.svg"
            onClicked: view.state.clearViewer()
        }
        SlamViewCircleButton {
            objectName: "followButton"
            source: "images/icon_follow.svg"
            isSelected: view.state ? view.state.isFollowMode : false
            opacity: isSelected ? 1 : 0.6
            onClicked: view.state.switchFollowMode()
        }
        PointCloudViewModeButton {
            objectName: "dimensionButton"
            size: 48
            dimension: view.state && view.state.isThreeDimensional ? threeDimensional : twoDimensional
            onChanged: (next) => view.state.setThreeDimensional(next === threeDimensional)
        }
    }

    SlamWorkButton {
        objectName: "workButton"
        size: 60 * view.w
        fontSize: 12 * UiDimens.sp
        isWorking: view.working
        x: view.portrait ? (view.width - width) / 2
                         : view.mirrored ? 24 * view.w : view.width - width - 24 * view.w
        y: view.portrait ? view.height - height - 110 * view.w : (view.height - height) / 2
        onStart: view.state.startWork()
        onStop: view.state.endWork()
    }

    WorkPartLoader {
        objectName: "recordPointControls"
        anchors.left: parent.left
        anchors.leftMargin: 16 * view.w
        y: view.headerHeight + 12 * view.w
        slam: view.slam
        wide: !view.portrait
        active: view.points !== null
        visible: view.working
        sourceComponent: SlamRecordPointControls {
            controller: (parent as WorkPartLoader).slam.recordPointControls
            wide: (parent as WorkPartLoader).wide
        }
    }

    WorkPartLoader {
        objectName: "pointDialogLoader"
        anchors.fill: parent
        z: 5
        slam: view.slam
        backdrop: pointCloudView
        active: view.points !== null && view.points.pointListOpen
        sourceComponent: ControlPointDialog {
            controls: (parent as WorkPartLoader).slam.recordPointControls
            backdrop: (parent as WorkPartLoader).backdrop
        }
    }

    SlamViewControlPanel {
        id: panel
        objectName: "viewPanel"
        width: view.width
        controller: view.slam.panel
        renderModeController: view.slam.renderMode
        // Closed, a strip of the panel stays in sight.
        y: view.panelOpen ? view.height - height : view.height - 11 * view.w
        Behavior on y { NumberAnimation { duration: 120 } }
    }

    AbstractButton {
        id: toggle
        objectName: "panelToggle"
        visible: view.portrait
        anchors.left: parent.left
        anchors.leftMargin: 16 * view.w
        y: panel.y - height - 12 * view.w
        width: 44 * view.w
        height: width
        onClicked: view.state.switchPanel()
        background: Rectangle {
            radius: width / 2
            color: view.panelOpen ? Qt.rgba(0, 0, 0, 0.87) : Qt.rgba(1, 1, 1, 0.25)
        }
        contentItem: Image {
            source: "images/icon_double_arrow.svg"
            sourceSize.width: 48
            sourceSize.height: 48
            fillMode: Image.PreserveAspectFit
            rotation: view.panelOpen ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 120 } }
        }
    }

    // Phone-sized windows only: tablets follow the device's own orientation.
    SlamViewCircleButton {
        objectName: "rotationButton"
        visible: UiDimens.isPhone
        anchors.right: parent.right
        anchors.rightMargin: 16 * view.w
        y: view.height - height - (view.portrait ? 130 : 40) * view.w
        source: "images/icon_rotate.svg"
        onClicked: view.state.rotate(view.portrait)
    }

    Rectangle {
        objectName: "staticCountDownLayer"
        anchors.fill: parent
        z: 10
        visible: view.controller ? view.controller.staticCountDownVisible : false
        color: Qt.rgba(0, 0, 0, 0.54)
        MouseArea { anchors.fill: parent }
        WorkPartLoader {
            id: countDown
            anchors.centerIn: parent
            slam: view.slam
            backdrop: pointCloudView
            active: parent.visible
            sourceComponent: ControlPointCountDown {
                countDowns: (parent as WorkPartLoader).slam.staticCountDowns
                backdrop: (parent as WorkPartLoader).backdrop
            }
        }
        Connections {
            target: countDown.item as ControlPointCountDown
            function onExit() { view.controller.staticCountDownVisible = false }
            function onFrameSelect() { view.points.frameSelect() }
        }
    }
}
