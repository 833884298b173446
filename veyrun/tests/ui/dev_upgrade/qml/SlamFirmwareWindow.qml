import QtQuick
import widgets
import "../../../../widgets/qml"

// The firmware list page under the shell's dialog and toast layers, as the main window stacks
// them.
Item {
    width: 900
    height: 640

    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        source: firmwarePageUrl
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
