import QtQuick
import QtQuick.Controls
import widgets
import slam.firmware
import ui.status
import ui.slam
import kavo.ui

// The window's content: the navigator's page stack, the app-wide overlay of
// floating controls, the dialog queue's layer and the toast layer above it.
// Keys go to the shell, which decides. Every
// size change reaches the screen-unit scaling.
Item {
    id: appRoot

    onWidthChanged: UiDimens.setWindowSize(width, height)
    onHeightChanged: UiDimens.setWindowSize(width, height)

    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
    }

    Connections {
        target: Navigator
        function onPushed(page, properties) { pageStack.push(page, properties, StackView.Immediate) }
        function onPopped() { pageStack.pop(StackView.Immediate) }
        function onReplacedTop(page, properties) { pageStack.replace(page, properties, StackView.Immediate) }
    }

    // Floats over every page, below the dialogs and toasts.
    Item {
        id: appOverlay
        objectName: "appOverlay"
        anchors.fill: parent

        Loader {
            anchors.fill: parent
            // Without the work screens composed the singleton has no pill.
            active: !!WorkScreens.floatingStatus
            sourceComponent: SlamFloatingStatus {
                status: WorkScreens.floatingStatus
                remainPhotos: WorkScreens.remainPhotoCount
            }
        }

        // The RTK module's floating receiver status window: one delegate per inserted entry.
        // Without the module composed the singleton has no entry.
        Repeater {
            model: KavoStatusWindow.entryActive ? [KavoStatusWindow.entryId] : []
            delegate: StatusFloatingWindow {
                required property int modelData
                window: KavoStatusWindow
                entryId: modelData
            }
        }
    }

    DialogHost {
        anchors.fill: parent
        queueLayer: DialogLayer
    }

    // The firmware update dialog, above the queued dialogs it holds back.
    FirmwareUpdateDialog {
        anchors.fill: parent
    }

    // The RTK module's modal layer: above the pages and dialogs, below the toasts. Without the
    // module composed the singleton has no layer state.
    Loader {
        id: kavoModalLayer
        objectName: "kavoModalLayer"
        anchors.fill: parent
        active: KavoModal.active !== undefined
        sourceComponent: KavoModalLayer {
            modal: KavoModal
        }
    }
    Binding {
        target: kavoModalLayer.item
        property: "blurSource"
        value: pageStack
        when: kavoModalLayer.status === Loader.Ready
    }

    ToastLayer {
        anchors.fill: parent
        service: ToastService
    }

    Shortcut {
        sequence: "Escape"
        onActivated: appRoot.modalTakesBack() || Shell.pressKey(Qt.Key_Escape)
    }
    Shortcut {
        sequence: "Back"
        onActivated: appRoot.modalTakesBack() || Shell.pressKey(Qt.Key_Back)
    }

    // A modal of the module takes the back key while it shows.
    function modalTakesBack() {
        return KavoModal.active === true && KavoModal.back()
    }

    Component.onCompleted: {
        UiDimens.setWindowSize(width, height)
        Shell.openRoot()
    }
}
