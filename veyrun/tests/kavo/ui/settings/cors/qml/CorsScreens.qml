import QtQuick
import QtQuick.Controls
import widgets
import "../../../../../../widgets/qml"
import kavo.ui

// The main window's layers as the app's root stacks them: the navigator's pages, the
// module's modal layer and the toasts.
Item {
    id: screens
    width: 375
    height: 667

    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
    }
    Connections {
        target: Navigator
        function onPushed(page, properties) { pageStack.push(page, properties, StackView.Immediate) }
        function onPopped() { pageStack.pop(StackView.Immediate) }
    }
    KavoModalLayer {
        anchors.fill: parent
        modal: KavoModal
        blurSource: pageStack
    }
    ToastLayer {
        anchors.fill: parent
        service: ToastService
    }
}
