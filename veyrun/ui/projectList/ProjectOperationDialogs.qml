import QtQuick
import ui.projectList

// The delete and rename dialogs of a ProjectOperations, over the page that owns it.
Item {
    id: layer

    property ProjectOperations operations: null

    anchors.fill: parent
    visible: !!operations && (!!operations.deleteDialog || !!operations.renameDialog)

    ModelDialogLoader {
        readonly property DeleteProjectDialogModel model:
            layer.operations ? layer.operations.deleteDialog : null
        file: Qt.resolvedUrl("DeleteProjectDialog.qml")
        onModelChanged: show(model)
        Component.onCompleted: show(model)
    }
    ModelDialogLoader {
        readonly property RenameProjectDialogModel model:
            layer.operations ? layer.operations.renameDialog : null
        file: Qt.resolvedUrl("RenameProjectDialog.qml")
        onModelChanged: show(model)
        Component.onCompleted: show(model)
    }
}
