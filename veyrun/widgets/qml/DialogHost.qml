import QtQuick
import widgets as Widgets

// The dialog queue's layer: the dialog on screen over a barrier that ignores taps.
Item {
    id: host

    property var queueLayer

    visible: queueLayer.showing

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    BaseDialogBody {
        objectName: "dialogBody"
        anchors.centerIn: parent
        // A phone keeps 40 px free at each side, a larger screen 30 % of its width.
        width: Widgets.UiDimens.isPhone ? host.width - 80 : host.width * 0.4
        height: implicitHeight
        dialog: host.queueLayer.dialog
        singleLineTitle: host.queueLayer.isSimple
    }
}
