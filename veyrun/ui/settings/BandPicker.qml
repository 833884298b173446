import QtQuick
import widgets
import ui.settings

// The band picker of the Wi-Fi form: "2.4G" and the recommended 5 GHz choice, starting on
// the form's choice; a confirm hands the selected one to the form, Cancel changes nothing.
Rectangle {
    id: picker
    objectName: "bandPicker"

    property WifiConfigController form

    visible: false
    color: "#80000000"

    MouseArea {
        anchors.fill: parent
    }
    // Made again at each opening, so the selection starts at the form's choice.
    Loader {
        anchors.centerIn: parent
        active: picker.visible && picker.form !== null
        sourceComponent: SelectorList {
            // The picker, through the loader: its id is out of a loaded component's reach.
            readonly property BandPicker host: parent.parent as BandPicker
            height: 250 * UiDimens.w
            items: host.form.bandOptions
            value: host.form.bandPickerStart
            // The list closes before it confirms: it goes once the confirm is handed on.
            onCloseRoute: Later.call(() => host.visible = false)
            onConfirmed: (text) => host.form.chooseBandOption(text)
        }
    }
}
