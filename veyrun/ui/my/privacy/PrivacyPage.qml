import QtQuick
import widgets
import ui.login

// The menu of the four legal documents on the app's dark page background.
Rectangle {
    id: page

    readonly property PrivacyController view: AccountPages.privacyView(page)

    color: "#0f153e"

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        controller: ControlFactory.pageHeader(page)
    }

    Text {
        id: title
        objectName: "privacyTitle"
        // Anchored, so a right-to-left language puts it at the right.
        anchors.left: parent.left
        anchors.leftMargin: (UiDimens.isPhone ? 15 : 51) * UiDimens.w
        anchors.top: header.bottom
        anchors.topMargin: 20 * UiDimens.h
        text: page.view.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: (UiDimens.isPhone ? 26 : 36) * UiDimens.sp
        font.bold: true
    }

    Column {
        objectName: "privacyPanel"
        anchors.top: title.bottom
        anchors.topMargin: 30 * UiDimens.h
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.width * 0.6

        Repeater {
            model: page.view.labels
            // A delegate cannot name the page (Qt 6.4's lint): each row's tap reaches the view here.
            onItemAdded: (index, item) => (item as PrivacyRow).tapped.connect(() => page.view.open(index))
            delegate: PrivacyRow { }
        }
    }
}
