import QtQuick
import widgets

// The device grid as its route shows it, under the shell's dialog and toast layers.
Item {
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        focus: true
        source: deviceHomeUrl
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
