import QtQuick
import QtQuick.Controls
import ui.slam

// The job configuration as the shell's dialog layer holds it: a sheet over the whole window
// around the dialog's own navigator. `model` is its SlamJobConfigController.
Item {
    id: sheet
    objectName: "jobConfigSheet"

    property SlamJobConfigController model: null

    implicitHeight: 0

    Popup {
        objectName: "jobConfigPopup"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        visible: sheet.model !== null
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: Rectangle { color: "#0B1220" }
        contentItem: JobConfigLoader {
            controller: sheet.model
            active: sheet.model !== null
            focus: true
            sourceComponent: SlamJobConfigDialog { controller: (parent as JobConfigLoader).controller }
        }
    }
}
