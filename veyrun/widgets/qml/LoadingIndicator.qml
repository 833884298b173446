import QtQuick

// A black turning refresh icon, centred in the space it is given.
Item {
    implicitWidth: 32
    implicitHeight: 32

    InfiniteRotationAnimation {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        color: "black"
    }
}
