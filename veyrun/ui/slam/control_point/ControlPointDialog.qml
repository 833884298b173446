import QtQuick
import QtQuick.Controls
import ui.slam

// The point-list dialog: a navigator of its own over the point list. "/edit" shows a point's
// edit page and "/config" the orientation configuration; other names are refused. Back pops a
// page, and on the list closes the dialog.
FocusScope {
    id: dialog

    required property RecordPointControls controls
    property Item backdrop: null

    function openRoute(route, argument) {
        if (route === "/edit" && argument) {
            navigator.push(editPage, { editor: argument, backdrop: dialog.backdrop })
            return true
        }
        if (route === "/config") {
            navigator.push(configPage, { points: dialog.controls.points, backdrop: dialog.backdrop })
            return true
        }
        console.warn("control points: no page for the route " + route)
        return false
    }
    function back() {
        if (navigator.depth > 1) {
            navigator.pop()
        } else {
            dialog.controls.closePointList()
        }
    }

    focus: true
    Keys.onEscapePressed: dialog.back()
    Keys.onBackPressed: dialog.back()

    Connections {
        target: dialog.controls.points
        function onEditRequested(editor) { dialog.openRoute("/edit", editor) }
    }

    Component { id: editPage; EditCp {} }
    Component { id: configPage; ControlPointConfig {} }

    StackView {
        id: navigator
        objectName: "pointNavigator"
        anchors.fill: parent
        initialItem: ControlPointList {
            points: dialog.controls.points
            backdrop: dialog.backdrop
            closeDialog: function() { dialog.controls.closePointList() }
        }
    }
}
