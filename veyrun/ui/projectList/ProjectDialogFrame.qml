import QtQuick
import widgets

// The dim barrier and white box of the project screens' own dialogs. A tap on the barrier
// reaches `outsideTapped`; the back key reaches `backPressed`.
Item {
    id: frame

    default property alias content: box.data
    property real boxWidth: (UiDimens.isPhone ? parent.width - 40 * UiDimens.w : 420 * UiDimens.w)
    property real boxHeight: 220 * UiDimens.w
    readonly property real w: UiDimens.w

    signal outsideTapped()
    signal backPressed()

    anchors.fill: parent
    focus: visible
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) frame.backPressed()
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        MouseArea {
            objectName: "projectDialogBarrier"
            anchors.fill: parent
            onClicked: frame.outsideTapped()
        }
    }
    Rectangle {
        id: box
        objectName: "projectDialogBox"
        anchors.centerIn: parent
        width: frame.boxWidth
        height: frame.boxHeight
        radius: 20 * frame.w
        color: "white"
        // Taps inside the box stay there.
        MouseArea { anchors.fill: parent }
    }
}
