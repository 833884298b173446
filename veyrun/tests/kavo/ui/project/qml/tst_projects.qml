import QtQuick
import QtTest
import kavo.ui
import "../../../../support/qml/ReadingDirection.js" as Reading
import widgets

// The project pages as the operator meets them: opened by their routes, driven with real
// mouse and key events, the projects and archives checked in the temporary store.
Item {
    id: root
    width: 375
    height: 667

    Item {
        id: pageHost
        anchors.fill: parent
        property var pages: []
    }
    Connections {
        target: Navigator
        function onPushed(page, properties) {
            const component = Qt.createComponent(page)
            if (component.status !== Component.Ready)
                console.warn(component.errorString())
            const made = component.createObject(pageHost, Object.assign(
                { "width": root.width, "height": root.height }, properties))
            pageHost.pages.push(made)
        }
        function onPopped() {
            const top = pageHost.pages.pop()
            if (top)
                top.destroy()
        }
    }
    KavoModalLayer {
        id: modalLayer
        anchors.fill: parent
        modal: KavoModal
        blurSource: pageHost
    }

    TestCase {
        id: test
        name: "Projects"
        when: windowShown

        function cleanup() {
            KavoModal.close()
            while (harness.routeCount > 1)
                Navigator.pop()
            harness.blockExportFolder(false)
            harness.clearProjects()
        }

        function open(route, argument) {
            verify(harness.pushNamed(route, argument || {}))
            const page = pageHost.pages[pageHost.pages.length - 1]
            verify(page)
            tryVerify(() => page.controller !== null, shortWait)
            waitForRendering(page)
            return page
        }
        function dialogCard() {
            return findChild(modalLayer, "kavoDialogCard")
        }
        function rowOf(page, name) {
            const view = findChild(page, "projectListView")
            for (let i = 0; i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                const row = findChild(view, "projectRow" + i)
                if (row && findChild(row, "projectName").text === name)
                    return row
            }
            return null
        }
        function currentRow(page) {
            const view = findChild(page, "projectListView")
            for (let i = 0; i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                const row = findChild(view, "projectRow" + i)
                if (row && findChild(row, "currentTag").visible)
                    return row
            }
            return null
        }
        function total(page) {
            return findChild(page, "projectTotalCount").text
        }

        // Every project page turns with the language, at once: in Arabic the header's back at
        // the right and pointing right, a known part of the page at its mirrored side; in
        // English again as it was.
        function test_rightToLeftLanguagesMirrorTheProjectPages_data() {
            return [
                { tag: "list", route: "/allProjectsPage", probe: "projectCheck", shot: "kavo-project-list" },
                { tag: "creation", route: "/CreateRTKProject", probe: "", shot: "kavo-project-create" },
                { tag: "detail", route: "/ProjectDetailPage", probe: "", shot: "kavo-project-detail" },
                { tag: "export", route: "/coord/ProjectExportPage", probe: "settingSelectArrow",
                  shot: "kavo-project-export-page" },
            ]
        }
        function test_rightToLeftLanguagesMirrorTheProjectPages(row) {
            const argument = row.route === "/ProjectDetailPage" ? { projectId: harness.makeProject("remote") } : {}
            const page = open(row.route, argument)
            const back = findChild(page, "kavoHeaderBack")
            // The probes here stand at the right in English. A row's parts are made anew as its
            // texts change, so each look finds the probe again.
            const probe = () => row.probe === "" ? null : findChild(page, row.probe)
            verify(row.probe === "" || probe(), row.probe)
            compare(Reading.across(back, root) < 0.5, true)
            if (row.probe !== "")
                verify(Reading.across(probe(), root) > 0.5)
            const english = Reading.shownOf(grabImage(root), back)
            try {
                verify(harness.setLanguage("ar"))
                tryVerify(() => Reading.across(back, root) > 0.5, shortWait)
                if (row.probe !== "")
                    tryVerify(() => Reading.across(probe(), root) < 0.5, shortWait)
                waitForRendering(page)
                verify(Reading.isMirrorImage(Reading.shownOf(grabImage(root), back), english))
                verify(harness.saveArtifact(page, row.shot + "-ar.png"))
            } finally {
                verify(harness.setLanguage("en"))
            }
            tryVerify(() => Reading.across(back, root) < 0.5, shortWait)
            if (row.probe !== "")
                verify(Reading.across(probe(), root) > 0.5)
        }

        function test_a0_emptyStoreShowsTheDefaultProjectAsCurrent() {
            const page = open("/allProjectsPage")
            compare(total(page), "1")
            const row = findChild(page, "projectRow0")
            verify(findChild(row, "currentTag").visible)
            const today = new Date()
            verify(/^\d{4}\.\d\d\.\d\d$/.test(findChild(row, "projectName").text))
            compare(findChild(row, "pointBadge").text, "Point 0")
            verify(/^\d{4}\.\d\d\.\d\d \d\d:\d\d$/.test(findChild(row, "projectTime").text))
        }

        function test_checkTwoAndDeleteThem() {
            harness.makeProject("north")
            harness.makeProject("south")
            harness.makeProject("keep")
            const page = open("/allProjectsPage")
            const before = Number(total(page))
            compare(before, harness.projectCount())
            const del = findChild(page, "projectDeleteButton")
            compare(del.opacity, 0.38)
            mouseClick(del)
            verify(!KavoModal.active)
            // The current project's row has no check control to tap.
            const current = currentRow(page)
            verify(current)
            mouseClick(findChild(current, "projectCheck"))
            compare(harness.topRoute(), "AllProjectsPage.qml")
            mouseClick(findChild(rowOf(page, "north"), "projectCheck"))
            mouseClick(findChild(rowOf(page, "south"), "projectCheck"))
            tryCompare(del, "opacity", 1, shortWait)
            waitForRendering(page)
            verify(harness.saveArtifact(page, "kavo-project-list-checked.png"))
            // Cancel keeps the marks.
            mouseClick(del)
            tryVerify(() => dialogCard() !== null, shortWait)
            compare(findChild(modalLayer, "kavoDialogTitle").text, "Delete the selected project")
            mouseClick(findChild(modalLayer, "kavoDialogCancel"))
            tryVerify(() => !KavoModal.active, shortWait)
            compare(del.opacity, 1)
            mouseClick(del)
            tryVerify(() => dialogCard() !== null, shortWait)
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))
            tryVerify(() => !KavoModal.active, shortWait)
            tryCompare(page.controller, "total", before - 2, shortWait)
            compare(total(page), String(before - 2))
            compare(harness.projectCount(), before - 2)
            compare(del.opacity, 0.38)
            verify(rowOf(page, "north") === null)
            verify(rowOf(page, "keep") !== null)
        }

        function test_aRowOpensItsDetailWhereItBecomesCurrent() {
            const id = harness.makeProject("remote")
            const list = open("/allProjectsPage")
            mouseClick(findChild(rowOf(list, "remote"), "projectName"))
            compare(harness.topRoute(), "ProjectDetailPage.qml")
            const page = pageHost.pages[pageHost.pages.length - 1]
            compare(page.projectId, id)
            tryVerify(() => page.controller !== null, shortWait)
            waitForRendering(page)
            compare(findChild(page, "detailNameRow").value, "remote")
            compare(findChild(page, "detailWorkerRow").value, "Ann")
            compare(findChild(page, "detailNoteRow").value, "note of remote")
            verify(/^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d$/.test(findChild(page, "detailDateRow").value))
            const apply = findChild(page, "applyButton")
            compare(apply.text, "Set Current Project")
            verify(apply.enabled)
            verify(harness.saveArtifact(page, "kavo-project-detail.png"))
            mouseClick(findChild(page, "coordinateSystemRow"))
            compare(harness.topRoute(), "CoordSystemPage.qml")
            const system = pageHost.pages[pageHost.pages.length - 1]
            compare(system.createMode, false)
            verify(system.coordSystemId !== "")
            const shown = pageHost.children.length
            Navigator.pop()
            // The page goes at the end of the turn; until then it covers the button.
            tryVerify(() => pageHost.children.length < shown, shortWait)
            mouseClick(apply)
            compare(harness.topRoute(), "AllProjectsPage.qml")
            compare(harness.currentProjectId(), id)
            tryVerify(() => findChild(rowOf(list, "remote"), "currentTag").visible, shortWait)
        }

        function test_theCurrentProjectsDetailCannotBeAppliedAndAnUnknownOneIsEmpty() {
            const page = open("/ProjectDetailPage", { "projectId": harness.currentProjectId() })
            const apply = findChild(page, "applyButton")
            compare(apply.text, "Set as Current Project")
            verify(!apply.enabled)
            Navigator.pop()
            const unknown = open("/ProjectDetailPage", { "projectId": "no-such-project" })
            compare(findChild(unknown, "detailNameRow").value, "")
            compare(findChild(unknown, "applyButton").text, "Set as Current Project")
            verify(!findChild(unknown, "applyButton").enabled)
        }

        function test_creationNamesTheProjectAndNextOpensTheCoordinateSystem() {
            const page = open("/CreateRTKProject")
            const name = findChild(page, "projectNameField")
            verify(/^\d{4}\.\d\d\.\d\d \d\d-\d\d$/.test(name.text), name.text)
            const next = findChild(page, "nextButton")
            verify(next.enabled)
            const date = findChild(page, "creationDateField")
            verify(/^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d$/.test(date.text))
            verify(!date.enabled)
            verify(harness.saveArtifact(page, "kavo-project-create.png"))
            name.forceActiveFocus()
            name.selectAll()
            keyClick(Qt.Key_Delete)
            tryCompare(next, "enabled", false, shortWait)
            verify(findChild(page, "projectNameRow").errorText === "Cannot be empty")
            keyClick(Qt.Key_Space)
            tryCompare(next, "enabled", true, shortWait)
            for (let i = 0; i < 35; ++i)
                keyClick(Qt.Key_A)
            compare(name.text, " " + "a".repeat(29))
            keyClick(Qt.Key_Return)
            compare(name.text.indexOf("\n"), -1)
            // Each row keeps what its field shows once the filters had their say.
            const c = page.controller
            const cases = [
                {field: "projectNameField", typed: "b".repeat(35), stored: () => c.projectName},
                {field: "workerField", typed: "w".repeat(35), stored: () => c.workerName},
                {field: "noteField", typed: "n".repeat(120), stored: () => c.note},
            ]
            for (const row of cases) {
                const input = findChild(page, row.field)
                input.forceActiveFocus()
                input.selectAll()
                keyClick(Qt.Key_Delete)
                for (const letter of row.typed)
                    keyClick(letter)
                verify(input.text.length < row.typed.length, row.field + " " + input.text.length)
                compare(row.stored(), input.text, row.field + " stored")
            }
            mouseClick(next)
            compare(harness.topRoute(), "CoordSystemPage.qml")
            compare(pageHost.pages[pageHost.pages.length - 1].createMode, true)
        }

        function test_theCreationEndsOnTheCoordinateSystemPagesSave() {
            const before = harness.projectCount()
            const page = open("/CreateRTKProject")
            const name = findChild(page, "projectNameField")
            name.forceActiveFocus()
            name.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of "Flow")
                keyClick(c)
            const worker = findChild(page, "workerField")
            worker.forceActiveFocus()
            for (const c of "Ann")
                keyClick(c)
            mouseClick(findChild(page, "nextButton"))
            compare(harness.topRoute(), "CoordSystemPage.qml")
            const system = pageHost.pages[pageHost.pages.length - 1]
            tryVerify(() => system.controller !== null, shortWait)
            waitForRendering(system)
            mouseClick(findChild(findChild(system, "coordSystemSave"), "commonButtonBox"))
            tryCompare(harness, "routeCount", 1, shortWait)
            compare(harness.currentProjectName(), "Flow")
            compare(harness.currentWorkerName(), "Ann")
            compare(harness.projectCount(), before + 1)
        }

        function test_theSelectDialogMarksTheLastTapAndPassesIt() {
            harness.makeProject("alpha")
            harness.makeProject("beta")
            const page = open("/coord/ProjectExportPage")
            verify(!findChild(page, "exportButton").enabled)
            compare(findChild(page, "exportFormatRow").value, "BLH + ENU")
            // Confirming without a tap passes nothing.
            mouseClick(findChild(page, "exportProjectRow"))
            tryVerify(() => findChild(modalLayer, "projectSelectList") !== null, shortWait)
            compare(findChild(modalLayer, "kavoDialogTitle").text, "Select project")
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))
            tryVerify(() => !KavoModal.active, shortWait)
            compare(findChild(page, "exportProjectRow").value, "")
            mouseClick(findChild(page, "exportProjectRow"))
            tryVerify(() => findChild(modalLayer, "projectSelectRow1") !== null, shortWait)
            const first = findChild(modalLayer, "projectSelectRow0")
            const second = findChild(modalLayer, "projectSelectRow1")
            compare(first.height, 45)
            verify(!first.selected && !second.selected)
            mouseClick(first)
            mouseClick(second)
            tryVerify(() => second.selected && !first.selected, shortWait)
            waitForRendering(modalLayer)
            verify(harness.saveArtifact(page, "kavo-project-select-dialog.png"))
            const chosen = second.text
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))
            tryVerify(() => !KavoModal.active, shortWait)
            compare(findChild(page, "exportProjectRow").value, chosen)
            verify(findChild(page, "exportButton").enabled)
            // Cancel after a tap passes nothing either.
            mouseClick(findChild(page, "exportProjectRow"))
            tryVerify(() => findChild(modalLayer, "projectSelectRow0") !== null, shortWait)
            mouseClick(findChild(modalLayer, "projectSelectRow0"))
            mouseClick(findChild(modalLayer, "kavoDialogCancel"))
            tryVerify(() => !KavoModal.active, shortWait)
            compare(findChild(page, "exportProjectRow").value, chosen)
        }

        function chooseFirstProject(page) {
            verify(harness.currentProjectId() !== "")  // the store's default project at least
            mouseClick(findChild(page, "exportProjectRow"))
            tryVerify(() => findChild(modalLayer, "projectSelectRow0") !== null, shortWait)
            mouseClick(findChild(modalLayer, "projectSelectRow0"))
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))
            tryVerify(() => !KavoModal.active, shortWait)
        }

        function test_anExportEndsWithTheArchivesFullPath() {
            const page = open("/coord/ProjectExportPage")
            chooseFirstProject(page)
            mouseClick(findChild(page, "exportFormatRow"))
            tryVerify(() => findChild(modalLayer, "exportFormatRow2") !== null, shortWait)
            compare(findChild(modalLayer, "exportFormatRow0").text, "BLH + ENU")
            verify(findChild(modalLayer, "exportFormatRow0").selected)
            mouseClick(findChild(modalLayer, "exportFormatRow1"))
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))
            tryVerify(() => !KavoModal.active, shortWait)
            compare(findChild(page, "exportFormatRow").value, "ENU")
            waitForRendering(page)
            verify(harness.saveArtifact(page, "kavo-project-export-page.png"))
            mouseClick(findChild(page, "exportButton"))
            tryVerify(() => findChild(modalLayer, "exportProgressTitle") !== null, shortWait)
            const title = findChild(modalLayer, "exportProgressTitle")
            tryCompare(title, "text", "Export succeeded", longWait)
            const path = findChild(modalLayer, "exportProgressMessage").text
            verify(path.startsWith(harness.documents() + "/Export/Project/KAVO_"), path)
            verify(harness.archiveExists(path))
            // Modal: a tap outside does not close it.
            mouseClick(modalLayer, 5, 5)
            verify(KavoModal.active)
            const button = findChild(modalLayer, "exportProgressButton")
            compare(button.text, "Okay")
            waitForRendering(modalLayer)
            verify(harness.saveArtifact(page, "kavo-project-export-success.png"))
            mouseClick(button)
            tryVerify(() => !KavoModal.active, shortWait)
        }

        function test_aFailedExportShowsItsErrorAndGotIt() {
            harness.blockExportFolder(true)
            const page = open("/coord/ProjectExportPage")
            chooseFirstProject(page)
            mouseClick(findChild(page, "exportButton"))
            tryVerify(() => findChild(modalLayer, "exportProgressTitle") !== null, shortWait)
            tryCompare(findChild(modalLayer, "exportProgressTitle"), "text", "Export Exception",
                       longWait)
            const message = findChild(modalLayer, "exportProgressMessage").text
            verify(message.startsWith("Error:Cannot create the folder "), message)
            const button = findChild(modalLayer, "exportProgressButton")
            compare(button.text, "Got it")
            waitForRendering(modalLayer)
            verify(harness.saveArtifact(page, "kavo-project-export-error.png"))
            mouseClick(button)
            tryVerify(() => !KavoModal.active, shortWait)
            compare(findChild(page, "exportProjectRow").value !== "", true)
        }
    }
}
