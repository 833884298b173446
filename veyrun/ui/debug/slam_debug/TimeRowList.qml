import QtQuick
import ui.debug

// The time page's rows, which hands them the page's controller.
ListView {
    property TimeSettingsController view
}
