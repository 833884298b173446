import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.login

// The feedback form on the app's dark page background. Every decision is the view's
// (FeedbackController).
Rectangle {
    id: page

    readonly property FeedbackController view: AccountPages.feedbackView(page)

    color: "#0f153e"

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        controller: ControlFactory.pageHeader(page)
    }

    Text {
        id: title
        objectName: "feedbackTitle"
        // Anchored, so a right-to-left language puts it at the right.
        anchors.left: parent.left
        anchors.leftMargin: (UiDimens.isPhone ? 15 : 51) * UiDimens.w
        anchors.top: header.bottom
        anchors.topMargin: 20 * UiDimens.h
        text: S.myPageFeedback
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: (UiDimens.isPhone ? 26 : 36) * UiDimens.sp
        font.bold: true
    }

    Column {
        anchors.top: title.bottom
        anchors.topMargin: 20 * UiDimens.h
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.width * 0.8
        spacing: 16 * UiDimens.h

        Rectangle {
            width: parent.width
            height: (UiDimens.isPhone ? 600 : 400) * UiDimens.h
            color: "#1c2350"

            TextArea {
                id: box
                objectName: "feedbackText"
                anchors.fill: parent
                anchors.margins: 10
                text: page.view.text
                placeholderText: page.view.hint
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.3)
                color: Qt.rgba(1, 1, 1, 0.8)
                wrapMode: TextEdit.Wrap
                font.pixelSize: 20 * UiDimens.sp
                background: null
                onTextChanged: if (text !== page.view.text && !page.view.setText(text)) text = page.view.text
            }
            Text {
                objectName: "feedbackCounter"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                text: page.view.text.length + "/" + page.view.maxLength
                color: Qt.rgba(1, 1, 1, 0.3)
                font.pixelSize: 12 * UiDimens.sp
            }
        }

        Button {
            objectName: "feedbackConfirm"
            width: parent.width
            enabled: page.view.canSend
            flat: true
            text: S.confirm
            palette.buttonText: Qt.rgba(1, 1, 1, enabled ? 0.6 : 0.3)
            background: Rectangle { color: parent.enabled ? "#3a4375" : "#1c2350" }
            onClicked: page.view.confirm()
        }
    }
}
