import QtQuick
import widgets
import "../../../../widgets/qml"

// The shell's dialog and toast layers alone, as the main window stacks them.
Item {
    width: 900
    height: 640

    DialogHost {
        anchors.fill: parent
        queueLayer: DialogLayer
    }

    ToastLayer {
        anchors.fill: parent
        service: ToastService
    }
}
