import QtQuick
import QtQuick.Controls
import ui.slam

// The job configuration dialog: its own navigator over the root page. A back request pops the
// nested page first and closes the dialog without a result on the root page.
FocusScope {
    id: dialog

    required property SlamJobConfigController controller
    property Item backdrop: null

    // False, with the controller's error line, for a route without a page.
    function openRoute(route) {
        const page = dialog.controller.pageOf(route)
        if (String(page) === "") return false
        navigator.push(Qt.resolvedUrl(page), { controller: dialog.controller, backdrop: dialog.backdrop })
        return true
    }
    function back() {
        if (navigator.depth > 1) {
            navigator.pop()
        } else {
            dialog.controller.dismiss()
        }
    }

    focus: true
    Keys.onEscapePressed: dialog.back()
    Keys.onBackPressed: dialog.back()

    StackView {
        id: navigator
        objectName: "jobConfigNavigator"
        anchors.fill: parent
        initialItem: SlamJobConfigRoot {
            controller: dialog.controller
            backdrop: dialog.backdrop
            onOpenRoute: (route) => dialog.openRoute(route)
        }
    }
}
