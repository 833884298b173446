import QtQuick
import QtQuick.Controls
import widgets

ApplicationWindow {
    id: root
    width: 1194
    height: 834
    title: Application.displayName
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
            Button { text: CloseGuard.confirmText; onClicked: exitDialog.accept() }
            Button { text: CloseGuard.cancelText; onClicked: exitDialog.reject() }
        }
        onAccepted: CloseGuard.confirmExit()
    }
}
