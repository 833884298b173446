import QtQuick
import widgets
import "../../../../widgets/qml"

// The upgrade page of the test's scanner under the shell's dialog and toast layers.
Item {
    width: 900
    height: 640

    Loader {
        id: loader
        objectName: "pageLoader"
        anchors.fill: parent
        Component.onCompleted: loader.setSource(upgradePageUrl, {"device": scannerDevice})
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
