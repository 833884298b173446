import QtQuick
import widgets
import ui.debug as Debug
import ui.settings

// The command page's Wi-Fi dialog: the shown scanner's Wi-Fi settings, whose own back closes
// the dialog through `closer`.
Item {
    id: body

    required property Debug.DebugSlamGen2Controller view
    required property HeaderController closer

    WifiSettings {
        anchors.fill: parent
        device: body.view.device
        closer: body.closer
    }
}
