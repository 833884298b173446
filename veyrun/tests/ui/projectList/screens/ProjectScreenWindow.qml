import QtQuick
import widgets
import "../../../../widgets/qml"

// The test window of the project screens: one real page at a time, with the toast layer over it.
Item {
    id: root

    function open(url, properties) {
        pageLoader.setSource(url, properties)
        return pageLoader.item
    }
    function close() { pageLoader.source = "" }

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.fill: parent
        focus: true
    }
    ToastLayer {
        anchors.fill: parent
        service: ToastService
    }
}
