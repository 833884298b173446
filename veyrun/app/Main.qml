import QtQuick
import QtQuick.Controls
import "qml"

ApplicationWindow {
    id: root
    width: 1194
    height: 834
    title: Qt.application.displayName
    color: "black"
    font.family: appTheme.fontFamily

    AppRoot {
        anchors.fill: parent
    }

    Connections {
        target: closeGuard
        function onCloseRequested() { if (!closeGuard.questionTaken) exitDialog.open() }
    }

    Dialog {
        id: exitDialog
        anchors.centerIn: parent
        modal: true
        title: closeGuard.exitQuestion
        footer: DialogButtonBox {
            Button { text: closeGuard.confirmText; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: closeGuard.cancelText; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: closeGuard.confirmExit()
    }
}
