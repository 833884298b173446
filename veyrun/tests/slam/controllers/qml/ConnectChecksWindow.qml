import QtQuick
import "../../../../widgets/qml"

// The shell's dialog and toast layers alone, as the main window stacks them.
Item {
    width: 900
    height: 640

    DialogHost {
        anchors.fill: parent
        queueLayer: dialogLayer
    }

    ToastLayer {
        anchors.fill: parent
        service: toastService
    }
}
