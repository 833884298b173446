import QtQuick
import widgets

// The page of "/": the desktop shell, inert under the consent window until the
// user agrees.
Item {
    id: page

    DesktopUI {
        anchors.fill: parent
        enabled: Shell.inputEnabled
    }

    MouseArea {
        objectName: "inputBlocker"
        anchors.fill: parent
        visible: !Shell.inputEnabled
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    AgreePolicyWindow {
        objectName: "consentWindow"
        anchors.fill: parent
        visible: Shell.consentVisible
        consent: Shell.consent
        tokens: Shell.consentTokens
    }

    // After the first layout, so that the width is the window's.
    Component.onCompleted: Later.call(() => Shell.onReady(page.width))
}
