import QtQuick
import widgets
import "../../../../../widgets/qml"
import ui.slam

// The control-point screens over a stand-in for the live view, as the work page stacks them:
// the controls, the point-list dialog, the two count-downs, then the shell's dialog and toast
// layers.
Item {
    id: window
    width: 1000
    height: 700

    Rectangle {
        id: liveView
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#1E3A5F" }
            GradientStop { position: 1; color: "#7A4E2D" }
        }
    }

    SlamRecordPointControls {
        objectName: "controls"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        controller: recordPointControls
        wide: window.width > window.height
    }

    Loader {
        objectName: "pointDialogLoader"
        anchors.fill: parent
        active: recordPointControls.pointListOpen
        sourceComponent: ControlPointDialog { controls: recordPointControls; backdrop: liveView }
    }

    Rectangle {
        anchors.fill: parent
        visible: harness.staticShown
        color: Qt.rgba(0, 0, 0, 0.4)
    }
    Loader {
        objectName: "staticLoader"
        anchors.centerIn: parent
        active: harness.staticShown
        sourceComponent: ControlPointCountDown {
            countDowns: countDownSource
            backdrop: liveView
            onExit: harness.staticShown = false
            onFrameSelect: recordPointControls.frameSelect()
        }
    }
    Loader {
        objectName: "startLoader"
        anchors.centerIn: parent
        active: harness.startShown
        sourceComponent: StartWorkCountDown { seconds: harness.startSeconds; backdrop: liveView }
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
