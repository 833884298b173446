import QtQuick
import Veyrun.L10n
import widgets
import ui.login

// The safety centre's four rows on the app's dark page background. Every decision is the
// view's (SafeCenterController).
Rectangle {
    id: page

    property var routeArgument
    readonly property SafeCenterController view: MyPages.safeCenterView(page)

    color: "#0f153e"

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        controller: ControlFactory.pageHeader(page)
    }

    Text {
        id: title
        objectName: "safeCenterTitle"
        // Anchored, so a right-to-left language puts it at the right.
        anchors.left: parent.left
        anchors.leftMargin: (UiDimens.isPhone ? 15 : 51) * UiDimens.w
        anchors.top: header.bottom
        anchors.topMargin: 20 * UiDimens.h
        text: S.safeCenter
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: (UiDimens.isPhone ? 26 : 36) * UiDimens.sp
        font.bold: true
    }

    Column {
        objectName: "safeCenterPanel"
        anchors.top: title.bottom
        anchors.topMargin: 30 * UiDimens.h
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.width * 0.6

        VYTextButton {
            objectName: "safeCenterModifyRow"
            width: parent.width
            label: S.safeCenterModify
            onClicked: page.view.modifyPassword()
        }
        VYDivider { width: parent.width }
        VYTextButton {
            objectName: "safeCenterDeleteRow"
            visible: page.view.showDelete
            width: parent.width
            label: S.safeCenterDelete
            onClicked: page.view.deleteAccount()
        }
        VYDivider { visible: page.view.showDelete; width: parent.width }
        VYTextButton {
            objectName: "safeCenterUploadRow"
            width: parent.width
            label: S.safeCenterUploadLog
            onClicked: page.view.uploadLog()
        }
        VYDivider { width: parent.width }
        VYTextButton {
            objectName: "safeCenterExportRow"
            width: parent.width
            label: S.exportLog
            onClicked: page.view.exportLog()
        }
    }
}
