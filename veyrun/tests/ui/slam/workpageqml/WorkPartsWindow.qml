import QtQuick
import QtQuick.Controls
import ui.slam

// The work page's banner, dashboard and settings menu as the page stacks them over a dark
// view, each made by WorkPageParts as the page does.
Item {
    id: root
    width: 1024
    height: 768

    property QtObject workPage: null
    property QtObject waring: null
    property QtObject dashboard: null
    property QtObject settings: null
    property QtObject rename: null

    Rectangle { anchors.fill: parent; color: "#1b2430" }

    StatsDashboardWidget {
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 80
        visible: root.dashboard !== null
        controller: root.dashboard
    }

    SlamWaring {
        objectName: "banner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        controller: root.waring
    }

    Loader {
        id: menuLoader
        anchors.fill: parent
        active: root.settings !== null
        sourceComponent: SlamSettingsMenu {
            controller: root.settings
            workPage: root.workPage
            previewPage: Rectangle { objectName: "previewSlot"; color: "#303030" }
            onCloseAsked: root.closeSettings()
            onRenameAsked: root.openRename()
        }
    }

    DeviceNameDialog {
        id: renameDialog
        controller: root.rename
        onClosed: root.closeRename()
    }

    function openWaring() { waring = WorkPageParts.openWaring() }
    function closeWaring() { const part = waring; waring = null; WorkPageParts.close(part) }
    function openDashboard() { dashboard = WorkPageParts.openDashboard() }
    function closeDashboard() { const part = dashboard; dashboard = null; WorkPageParts.close(part) }
    function openSettings() { settings = WorkPageParts.openSettingsMenu() }
    function closeSettings() { const part = settings; settings = null; WorkPageParts.close(part) }
    function openRename() {
        rename = WorkPageParts.openRename(workPage)
        renameDialog.open()
    }
    function closeRename() { const part = rename; rename = null; WorkPageParts.close(part) }
}
