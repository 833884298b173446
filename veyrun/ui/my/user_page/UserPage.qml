import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import widgets
import ui.login

// The user page: who is signed in (or a sign-in button) and the account hub's rows. Every
// decision is the view's (UserPageState, UserPageController).
Rectangle {
    id: page

    property var routeArgument
    readonly property UserPageState view: MyPages.userView(page)
    readonly property UserPageController user: view.user

    color: "#0f153e"

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        controller: ControlFactory.pageHeader(page)
    }

    Flickable {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: UiDimens.isPhone ? 0 : 51 * UiDimens.w
        anchors.rightMargin: UiDimens.isPhone ? 0 : 51 * UiDimens.w
        contentHeight: content.height
        clip: true

        Column {
            id: content
            width: parent.width
            spacing: 12 * UiDimens.h

            Image {
                objectName: "userAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80 * UiDimens.w
                height: width
                source: "images/avatar_default.png"
                fillMode: Image.PreserveAspectFit
            }
            Text {
                objectName: "userNickname"
                visible: page.user.loggedIn
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.user.nickname
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 22 * UiDimens.sp
            }
            Text {
                objectName: "userAccount"
                visible: page.user.loggedIn
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.user.account
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 14 * UiDimens.sp
            }
            Button {
                id: signInButton
                objectName: "userSignIn"
                visible: !page.user.loggedIn
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.login
                padding: 12
                leftPadding: 32
                rightPadding: 32
                background: Rectangle {
                    radius: height / 2
                    color: AppStyles.vyColorTextBg
                }
                contentItem: Text {
                    text: signInButton.text
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 16 * UiDimens.sp
                    horizontalAlignment: Text.AlignHCenter
                }
                onClicked: page.view.signIn()
            }

            Column {
                width: parent.width

                UserPageTextButton {
                    objectName: "userSafeCenterRow"
                    label: S.myPageSafeCenter
                    showDivider: true
                    enabled: page.view.safeCenterEnabled
                    opacity: page.view.safeCenterEnabled ? 1 : 0.5
                    onTapped: page.view.openSafeCenter()
                }
                UserPageTextButton {
                    objectName: "userLanguageRow"
                    label: S.myPageLanguage
                    showDivider: true
                    onTapped: page.view.openLanguage()
                }
                UserPageTextButton {
                    objectName: "userPrivacyRow"
                    label: S.myPagePermissionsPrivacy
                    showDivider: true
                    onTapped: page.view.openPrivacy()
                }
                UserPageTextButton {
                    objectName: "userFeedbackRow"
                    label: S.myPageFeedback
                    showDivider: true
                    onTapped: page.view.openFeedback()
                }
                UserPageTextButton {
                    objectName: "userAboutRow"
                    label: page.view.aboutLabel
                    onTapped: page.view.openAbout()
                    Text {
                        objectName: "userVersion"
                        text: page.view.versionText
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 12 * UiDimens.sp
                        rightPadding: 8
                    }
                }
                UserPageTextButton {
                    objectName: "userDebugRow"
                    visible: page.view.showDebug
                    label: S.myPageDebug
                    onTapped: page.view.openDebug()
                }
                UserPageTextButton {
                    objectName: "userLogoutRow"
                    visible: page.view.showLogout
                    label: S.myPageLogout
                    textColor: "#E53935"
                    showArrow: false
                    onTapped: page.view.logout()
                }
            }
        }
    }
}
