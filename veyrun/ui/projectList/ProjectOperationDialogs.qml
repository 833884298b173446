import QtQuick

// The delete and rename dialogs of a ProjectOperations, over the page that owns it.
Item {
    id: layer

    property var operations: null

    anchors.fill: parent
    visible: !!operations && (!!operations.deleteDialog || !!operations.renameDialog)

    ModelDialogLoader {
        model: layer.operations ? layer.operations.deleteDialog : null
        file: Qt.resolvedUrl("DeleteProjectDialog.qml")
    }
    ModelDialogLoader {
        model: layer.operations ? layer.operations.renameDialog : null
        file: Qt.resolvedUrl("RenameProjectDialog.qml")
    }
}
