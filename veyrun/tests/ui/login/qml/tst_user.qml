import QtQuick
import QtQuick.Controls
import QtTest
import ui.my
import widgets
import "../../../../widgets/qml"

Item {
    id: testWindow
    width: 390
    height: 844

    Component { id: userComponent; UserPage { } }
    Component {
        id: dialogComponent
        Rectangle {
            color: "#99000000"
            BaseDialogBody {
                anchors.centerIn: parent
                width: 320
                dialog: harness.dialogLayer.dialog
            }
        }
    }

    TestCase {
        name: "UserPage"
        when: windowShown

        function openUserPage() {
            UiDimens.setWindowSize(testWindow.width, testWindow.height)
            harness.pushRoute("/my")
            const page = createTemporaryObject(userComponent, testWindow,
                                               { width: testWindow.width, height: testWindow.height })
            verify(page)
            waitForRendering(page)
            return page
        }

        // Signed out: the sign-in button, an inert safety-centre row and no sign-out row; a
        // sign-in elsewhere shows the nickname and the masked number; "Sign out" opens the
        // sign-in screen with the account.
        function test_signedOutThenInThenOut() {
            harness.reset(false)
            const page = openUserPage()
            verify(findChild(page, "userSignIn").visible)
            verify(!findChild(page, "userNickname").visible)
            compare(findChild(page, "userSafeCenterRow").opacity, 0.5)
            verify(!findChild(page, "userLogoutRow").visible)
            verify(findChild(page, "userDebugRow").visible)
            compare(findChild(page, "userAboutRow").label, "About VEYRUN")
            harness.saveScreenshot(testWindow, "account-my-signed-out")
            mouseClick(findChild(page, "userSafeCenterRow"))
            compare(harness.topRoute(), "/my")

            harness.signInUser("13800138000", "", "")
            harness.announceLogin()
            tryVerify(() => findChild(page, "userNickname").visible, shortWait)
            compare(findChild(page, "userAccount").text, "138****8000")
            verify(!findChild(page, "userSignIn").visible)
            compare(findChild(page, "userSafeCenterRow").opacity, 1)
            verify(findChild(page, "userLogoutRow").visible)
            harness.saveScreenshot(testWindow, "account-my-signed-in")
            mouseClick(findChild(page, "userSafeCenterRow"))
            compare(harness.topRoute(), "/safeCenter")
            harness.pushRoute("/my")

            mouseClick(findChild(page, "userLogoutRow"))
            tryVerify(() => harness.topRoute() === "/login", shortWait)
            compare(harness.topArgument(),
                    { dialCode: "+86", accountType: "AccountType.phone", account: "13800138000" })
            verify(!harness.userHeld())
            verify(!harness.tokenStored())
            tryVerify(() => findChild(page, "userSignIn").visible, shortWait)
        }

        // "Language" opens the dialog of the 13 languages with the page's one checked; a choice
        // switches the app and leaves the dialog open; "Feedback" in English opens the form.
        function test_languageDialogAndFeedback() {
            harness.reset(false)
            harness.useLocale("en", "")
            const page = openUserPage()
            mouseClick(findChild(page, "userLanguageRow"))
            tryVerify(() => harness.dialogLayer.dialog !== null, shortWait)
            const shown = createTemporaryObject(dialogComponent, testWindow,
                                                { width: testWindow.width, height: testWindow.height })
            compare(findChild(shown, "dialogTitle").text, "Language")
            tryVerify(() => findChild(shown, "languageLine12") !== null, shortWait)
            tryVerify(() => findChild(shown, "languageLine0").width > 0, shortWait)
            waitForRendering(shown)
            compare(findChild(shown, "languageLine1").text, "English")
            verify(findChild(shown, "languageLine1").checked)
            harness.saveScreenshot(testWindow, "account-my-language")
            mouseClick(findChild(shown, "languageLine0"))
            tryVerify(() => page.view.localeTag === "de", shortWait)
            verify(findChild(shown, "languageLine0").checked)
            verify(harness.dialogLayer.dialog !== null)
            mouseClick(findChild(shown, "languageLine1"))
            tryVerify(() => page.view.localeTag === "en", shortWait)
            tryVerify(() => findChild(page, "userLanguageRow").label === "Language", shortWait)
            harness.dialogLayer.dialog.pressKey(Qt.Key_Escape)
            tryVerify(() => harness.dialogLayer.dialog === null, shortWait)
            shown.destroy()
            tryVerify(() => !findChild(testWindow, "languageLine0"), shortWait)

            const before = harness.routeCount()
            mouseClick(findChild(page, "userFeedbackRow"))
            tryVerify(() => harness.routeCount() === before + 1, shortWait)
            compare(harness.topRoute(), "")
        }
    }
}
