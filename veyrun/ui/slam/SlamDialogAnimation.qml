import QtQuick
import QtQuick.Controls
import widgets
import ui.slam

// A general dialog for the work page's menus: no barrier colour, a tap outside leaves it
// open, and it enters in 180 ms sliding from a tenth of its size while fading in.
Popup {
    id: dialog
    objectName: "slamDialogAnimation"

    property bool phone: UiDimens.isPhone
    property Component content: null
    // What the content reads from its loader, the work page's state and scanner.
    property SlamPageState slam: null
    property SlamDevice device
    // The content while it is loaded.
    readonly property Item shown: (contentItem as WorkPartLoader).item as Item
    // The slide's start as a share of the dialog's size.
    readonly property real startX: 0.1
    readonly property real startY: phone ? 0.1 : 0
    // The content's offset while it enters.
    readonly property Translate slide: Translate { x: 0; y: 0 }

    modal: true
    dim: false
    closePolicy: Popup.NoAutoClose
    padding: 0
    background: Item {}

    contentItem: WorkPartLoader {
        objectName: "slamDialogContent"
        slam: dialog.slam
        device: dialog.device
        sourceComponent: dialog.content
        transform: [dialog.slide]
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { target: dialog.slide; property: "x"; from: dialog.startX * dialog.width; to: 0; duration: 180 }
            NumberAnimation { target: dialog.slide; property: "y"; from: dialog.startY * dialog.height; to: 0; duration: 180 }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180 }
        }
    }
}
