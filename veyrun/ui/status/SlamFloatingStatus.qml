import QtQuick
import widgets
import ui.status

// The pill of photos still to save, over every page. It can be dragged; when dropped it
// snaps to the nearer side within the margins (the floating status decides where).
Item {
    id: floatingLayer
    objectName: "slamFloatingStatusLayer"

    required property FloatingStatus status
    required property RemainPhotoCountCubit remainPhotos

    readonly property real w: UiDimens.w

    Loader {
        id: loader
        objectName: "slamFloatingStatusLoader"
        // A new pill for each show.
        property int shownGeneration: floatingLayer.status.shown ? floatingLayer.status.generation : -1
        active: floatingLayer.status.shown
        onShownGenerationChanged: { active = false; active = floatingLayer.status.shown }
        Component.onCompleted: setSource(Qt.resolvedUrl("FloatingPill.qml"), {
            host: floatingLayer, status: floatingLayer.status,
            remainPhotos: floatingLayer.remainPhotos })
    }
}
