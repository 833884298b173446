import QtQuick
import ui.debug as Debug

// The device sheet's list, which hands its rows the page's controller.
ListView {
    property Debug.DebugSlamGen2Controller view
}
