import QtQuick
import QtQuick.Controls
import "qml"
import widgets

ApplicationWindow {
    id: root
    width: 1194
    height: 834
    title: Qt.application.displayName
    color: "black"
    font.family: AppTheme.fontFamily

    AppRoot {
        anchors.fill: parent
    }

    Connections {
        target: CloseGuard
        function onCloseRequested() { if (!CloseGuard.questionTaken) exitDialog.open() }
    }

    Dialog {
        id: exitDialog
        anchors.centerIn: parent
        modal: true
        title: CloseGuard.exitQuestion
        footer: DialogButtonBox {
            Button { text: CloseGuard.confirmText; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: CloseGuard.cancelText; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: CloseGuard.confirmExit()
    }
}
