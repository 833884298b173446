import QtQuick
import Qt5Compat.GraphicalEffects
import kavo.ui

// The module's modal layer: the page behind blurs while the modal fades in over a
// translucent white barrier. Only binds to the C++ layer.
Item {
    id: modalLayer

    property KavoModal modal
    property Item blurSource

    visible: modal.active

    GaussianBlur {
        id: behindBlur
        objectName: "kavoModalBlur"
        anchors.fill: parent
        source: modalLayer.blurSource
        visible: modalLayer.modal.active
        deviation: 0
        radius: Math.ceil(deviation * 2)
        samples: radius * 2 + 1
        transparentBorder: false
    }

    Rectangle {
        objectName: "kavoModalBarrier"
        anchors.fill: parent
        color: modalLayer.modal.barrierColor

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: modalLayer.modal.tapBarrier()
            onWheel: (wheel) => { wheel.accepted = true }
        }
    }

    Loader {
        id: modalContent
        objectName: "kavoModalContent"
        anchors.fill: parent
        opacity: 0
    }

    ParallelAnimation {
        id: enter
        NumberAnimation {
            target: behindBlur; property: "deviation"; from: 0
            to: modalLayer.modal.blurSigma; duration: modalLayer.modal.enterMilliseconds
        }
        NumberAnimation {
            target: modalContent; property: "opacity"; from: 0; to: 1
            duration: modalLayer.modal.enterMilliseconds
        }
    }

    Connections {
        target: modalLayer.modal
        function onChanged() { modalLayer.reload() }
    }

    function reload() {
        enter.stop()
        behindBlur.deviation = 0
        modalContent.opacity = 0
        if (!modal.active) {
            modalContent.source = ""
            return
        }
        modalContent.setSource(Qt.resolvedUrl(modal.source), modal.properties)
        enter.start()
    }
}
