import QtQuick
import QtTest
import kavo.ui

// The log export as service staff meet it: the question, the result card with
// the archive's path, and the button that closes it, driven with mouse events.
Item {
    id: root
    width: 375
    height: 667

    Rectangle {
        id: page
        anchors.fill: parent
        color: "#eeeeee"
    }
    KavoModalLayer {
        id: modalLayer
        anchors.fill: parent
        modal: KavoModal
        blurSource: page
    }

    TestCase {
        name: "LogExport"
        when: windowShown

        function cleanup() {
            KavoModal.close()
        }

        function test_confirmShowsTheArchivesPathAndConfirmCloses() {
            harness.fillLogFolder()
            harness.show()
            tryVerify(() => findChild(modalLayer, "kavoDialogTitle") !== null, shortWait)
            compare(findChild(modalLayer, "kavoDialogTitle").text, "Export Log")
            tryCompare(findChild(modalLayer, "kavoModalContent"), "opacity", 1, shortWait)
            verify(harness.saveArtifact(modalLayer, "log-export-confirm.png"))
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))

            tryVerify(() => findChild(modalLayer, "logExportPath") !== null, shortWait)
            const path = findChild(modalLayer, "logExportPath").text
            compare(harness.archives().length, 1)
            compare(path, harness.exportFolder() + "/" + harness.archives()[0])
            compare(findChild(modalLayer, "logExportTitle").text, "Export Log")
            compare(findChild(modalLayer, "logExportImage").status, Image.Ready)
            tryCompare(findChild(modalLayer, "kavoModalContent"), "opacity", 1, shortWait)
            verify(harness.saveArtifact(modalLayer, "log-export-result.png"))

            // Neither a tap beside the card closes it ...
            mouseClick(modalLayer, 5, 5)
            verify(KavoModal.active)
            // ... nor anything but its button.
            mouseClick(findChild(modalLayer, "logExportConfirm"))
            tryVerify(() => !KavoModal.active, shortWait)
        }

        function test_cancelClosesTheQuestionAndWritesNothing() {
            harness.fillLogFolder()
            harness.show()
            tryVerify(() => findChild(modalLayer, "kavoDialogCancel") !== null, shortWait)
            mouseClick(findChild(modalLayer, "kavoDialogCancel"))
            tryVerify(() => !KavoModal.active, shortWait)
            wait(300)
            compare(harness.archives().length, 0)
        }

        function test_aLongPathTakesAtMostThreeLinesWithAnEllipsis() {
            harness.fillLogFolder()
            const longPath = "/home/staff/" + "very-long-folder-name/".repeat(20) + "26-12-16_06-00-00.zip"
            harness.showResult(longPath)
            tryVerify(() => findChild(modalLayer, "logExportPath") !== null, shortWait)
            const text = findChild(modalLayer, "logExportPath")
            tryVerify(() => text.lineCount > 0, shortWait)
            verify(text.lineCount <= 3, "lines: " + text.lineCount)
            verify(text.truncated)
            compare(findChild(modalLayer, "logExportConfirm").text, "Confirm")
        }
    }
}
