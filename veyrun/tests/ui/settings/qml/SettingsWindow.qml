import QtQuick
import widgets
import "../../../../widgets/qml"

// The settings route page of the test's scanner under the shell's dialog and toast layers.
Item {
    width: 900
    height: 640

    Loader {
        id: loader
        objectName: "pageLoader"
        anchors.fill: parent
        Component.onCompleted: loader.setSource(settingsPageUrl, {"device": scannerDevice,
                                                                  "shouldLeadWifi": false})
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
