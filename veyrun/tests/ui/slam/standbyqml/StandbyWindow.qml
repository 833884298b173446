import QtQuick
import QtQuick.Controls
import ui.slam
import ui.capture
import ui.status
import widgets
import "../../../../widgets/qml"

// The window as the app stacks it: the pages, the floating overlay, the dialog queue's layer
// and the toasts. "/capture" pushed on the navigator opens the capture page.
Item {
    id: root
    width: 1024
    height: 768

    property QtObject standbyState: null
    property QtObject statusBar: null

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: Item {}
    }

    Component {
        id: standbyComponent
        StandbyPage { pageState: root.standbyState }
    }
    Component {
        id: captureComponent
        CapturePage {}
    }
    Component {
        id: statusComponent
        Rectangle {
            objectName: "statusScreen"
            color: "#1E2A3A"
            SlamLandscapeHeader {
                anchors.left: parent.left
                anchors.right: parent.right
                status: root.statusBar
                phone: false
            }
            Column {
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 90
                spacing: 12
                SlamWorkState { status: root.statusBar }
                SlamWorkTime { status: root.statusBar }
                SlamStatusItems { status: root.statusBar; vertical: true }
            }
        }
    }

    function clearPages() { stack.clear(StackView.Immediate) }
    function showStandby() { stack.replace(null, standbyComponent, {}, StackView.Immediate) }
    function showStatus() { stack.replace(null, statusComponent, {}, StackView.Immediate) }

    Connections {
        target: Navigator
        function onPushed(page, properties) {
            if (page.toString().endsWith("CapturePage.qml")) stack.push(captureComponent, {}, StackView.Immediate)
        }
        function onPopped() { stack.pop(StackView.Immediate) }
    }

    Item {
        objectName: "appOverlay"
        anchors.fill: parent
        SlamFloatingStatus {
            anchors.fill: parent
            status: WorkScreens.floatingStatus
            remainPhotos: WorkScreens.remainPhotoCount
        }
    }

    DialogHost {
        anchors.fill: parent
        queueLayer: DialogLayer
    }

    ToastLayer {
        anchors.fill: parent
        service: ToastService
    }
}
