import QtQuick
import QtQuick.Controls
import widgets
import "../../../../widgets/qml"

// The app's window as its root lays it out: the navigator's page stack, the dialog queue's
// layer and the toasts. The work page the route names is its source file here.
Item {
    id: root
    width: 1024
    height: 768

    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: Rectangle { color: "#202020" }
    }

    // Any other page of the app, by its address.
    Component {
        id: otherPage
        Rectangle {
            property string name
            objectName: "otherPage"
            color: "#202020"
        }
    }

    Connections {
        target: Navigator
        function onPushed(page, properties) {
            if (page.toString().endsWith("/ui/slam/SlamPage.qml")) {
                pageStack.push(Qt.resolvedUrl("../../../../ui/slam/SlamPage.qml"), properties,
                               StackView.Immediate)
            } else if (page.toString().endsWith("/ui/dev_upgrade/SlamFirmware.qml")) {
                pageStack.push(Qt.resolvedUrl("../../../../ui/dev_upgrade/SlamFirmware.qml"),
                               properties, StackView.Immediate)
            } else {
                pageStack.push(otherPage, { name: page.toString() }, StackView.Immediate)
            }
        }
        function onPopped() { pageStack.pop(StackView.Immediate) }
    }

    DialogHost {
        anchors.fill: parent
        queueLayer: DialogLayer
    }
    ToastLayer {
        anchors.fill: parent
        service: ToastService
    }

    // As the app's root: keys go to the shell.
    Shortcut {
        sequence: "Escape"
        onActivated: Shell.pressKey(Qt.Key_Escape)
    }
}
