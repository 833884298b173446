import QtQuick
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
        queueLayer: dialogLayer
    }

    ToastLayer {
        anchors.fill: parent
        service: toastService
    }
}
