import QtQuick
import QtQuick.Controls
import QtTest
import kavo.ui
import "../../../../support/qml/ReadingDirection.js" as Reading
import widgets

// The coordinate point pages opened by name through the shell's route generator, on the
// module's store with the transformation stand-in, a loopback tile server and a scripted
// camera, with the module's modal layer over the page stack.
Item {
    id: root
    width: 375
    height: 667

    Component {
        id: shellComponent
        Item {
            id: shell
            anchors.fill: parent
            property alias stack: stack
            StackView {
                id: stack
                anchors.fill: parent
            }
            Connections {
                target: Navigator
                function onPushed(page, properties) { stack.push(page, properties, StackView.Immediate) }
                function onPopped() { stack.pop(StackView.Immediate) }
                function onReplacedTop(page, properties) { stack.replace(page, properties, StackView.Immediate) }
            }
            KavoModalLayer {
                anchors.fill: parent
                modal: KavoModal
                blurSource: stack
            }
        }
    }

    TestCase {
        id: test
        name: "CoordinatePoints"
        when: windowShown

        property var shell

        function init() { harness.popToRoot() }

        function openWorld(points, realCamera) {
            verify(harness.openWorld(points, realCamera === true))
            shell = createTemporaryObject(shellComponent, root)
            shell.stack.push(Qt.resolvedUrl("Blank.qml"), {}, StackView.Immediate)
        }
        function topPage() { return shell.stack.currentItem }
        function openList() {
            verify(harness.pushNamed("/coord/CoordRepositoryPage"))
            compare(harness.topRoutePage(), "CoordRepositoryPage.qml")
            const page = topPage()
            // The rows come 150 ms after the grid has loaded.
            tryCompare(page.controller.grid, "rowCountValue", page.controller.count, shortWait)
            return page
        }
        // Types over the field's whole text; an empty text deletes it.
        function typeInto(field, text) {
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }
        // The cell item of a grid's body or frozen table as the table holds it now; null while
        // it is not made. It never waits, so a condition polled by tryVerify may call it (a wait
        // for a frame in a condition costs its whole time-out on every poll of a still scene).
        function cellNow(page, gridName, tableName, row, column) {
            const table = findChild(findChild(page, gridName), tableName)
            return table ? table.itemAtCell(Qt.point(column, row)) : null
        }
        // The cell item, once the table made it.
        function cellOf(page, gridName, tableName, row, column) {
            tryVerify(() => cellNow(page, gridName, tableName, row, column) !== null, shortWait,
                      tableName + " cell " + row + "," + column)
            return cellNow(page, gridName, tableName, row, column)
        }
        function rowCheck(page, row) {
            return findChild(cellOf(page, "pointGrid", "dataGridFrozen", row, 0), "dataGridRowCheck")
        }
        function rowChecked(page, row) {
            const cell = cellNow(page, "pointGrid", "dataGridFrozen", row, 0)
            const check = cell ? findChild(cell, "dataGridRowCheck") : null
            return check !== null && check.checked
        }
        function gridText(grid, row, field) { return grid.cellText(row, field) }
        function collectNamed(item, name, found) {
            if (!item) return
            if (item.objectName === name) found.push(item)
            for (let i = 0; i < item.children.length; ++i) collectNamed(item.children[i], name, found)
        }


        // The main road: list, creation, detail, edit, map and a photo.
        function test_theMainRoad() {
            openWorld(2)
            // 1. The list of a project with two points.
            let list = openList()
            compare(findChild(list, "pointCount").text, "2")
            // Every column title reads whole, and the columns beyond the edge show that the
            // table scrolls.
            const pointGrid = findChild(list, "pointGrid")
            waitForRendering(pointGrid)
            const titles = []
            collectNamed(pointGrid, "dataGridTitle", titles)
            verify(titles.length > 0)
            for (const title of titles) verify(!title.truncated, "cut: " + title.text)
            const body = findChild(pointGrid, "dataGridBody")
            verify(body.contentWidth > body.width, "the columns fit; no cue to test")
            verify(findChild(pointGrid, "dataGridScrollBar").visible)
            const cue = findChild(pointGrid, "dataGridMoreCue")
            verify(cue.visible)
            // The cue lies over the rows only: every title stays clear of it.
            const cueTop = cue.mapToItem(null, 0, 0).y
            for (const title of titles) {
                verify(title.mapToItem(null, 0, title.height).y <= cueTop + 0.5,
                       "the scroll cue covers the title " + title.text)
            }
            harness.saveArtifact(list, "coord-list.png")
            body.contentX = body.contentWidth - body.width
            tryVerify(() => !findChild(pointGrid, "dataGridMoreCue").visible)
            body.contentX = 0

            // 2. "New": a name and a BLH position, Save.
            mouseClick(findChild(list, "createButton"))
            compare(harness.topRoutePage(), "CoordCreatePage.qml")
            const create = topPage()
            typeInto(findChild(create, "nameField"), "Mark 3")
            typeInto(findChild(create, "coordField0"), "22.61")
            typeInto(findChild(create, "coordField1"), "114.12")
            typeInto(findChild(create, "coordField2"), "20.5")
            harness.saveArtifact(create, "coord-create.png")
            mouseClick(findChild(create, "saveButton"))
            tryVerify(() => harness.topRoutePage() === "CoordRepositoryPage.qml", shortWait)
            compare(harness.toastText(), "Saved successfully")
            list = topPage()
            tryCompare(list.controller.grid, "rowCountValue", 3, shortWait)
            compare(findChild(list, "pointCount").text, "3")
            const grid = list.controller.grid
            compare(gridText(grid, 2, "name"), "Mark 3")
            compare(gridText(grid, 2, "latitude"), "22.61")
            verify(gridText(grid, 2, "north-coord") !== "--")
            verify(Number(gridText(grid, 2, "east-coord")) > 100000)

            // 3. A tap on the row: the 13 detail rows.
            mouseClick(cellOf(list, "pointGrid", "dataGridBody", 2, 3))
            compare(harness.topRoutePage(), "CoordDetailPage.qml")
            let detail = topPage()
            tryCompare(detail.controller.grid, "rowCountValue", 13, shortWait)
            compare(detail.controller.grid.cellText(0, "content"), "Mark 3")
            compare(detail.controller.grid.cellText(4, "content"), "20.5")
            compare(detail.controller.grid.cellText(12, "content"), "--")
            harness.saveArtifact(detail, "coord-detail.png")

            // 4. "Modify": the height, Save; the detail follows.
            mouseClick(findChild(detail, "modifyButton"))
            const edit = topPage()
            compare(findChild(edit, "heightField").text, "0.0")
            compare(findChild(edit, "nameField").enabled, false)
            typeInto(findChild(edit, "heightField"), "1.5")
            harness.saveArtifact(edit, "coord-edit.png")
            mouseClick(findChild(edit, "saveButton"))
            compare(harness.topRoutePage(), "CoordDetailPage.qml")
            detail = topPage()
            tryCompare(detail.controller.grid, "rowCountValue", 13, shortWait)
            tryVerify(() => detail.controller.grid.cellText(12, "content") === "1.5", shortWait)
            compare(detail.controller.grid.cellText(4, "content"), "19.0")

            // 5. Two rows checked, "Exhibition point": two markers.
            Navigator.pop()
            list = topPage()
            mouseClick(rowCheck(list, 0))
            tryVerify(() => rowChecked(list, 0), shortWait, "row 0 checked")
            mouseClick(rowCheck(list, 1))
            tryVerify(() => rowChecked(list, 1), shortWait, "row 1 checked")
            verify(list.controller.canShowPoints)
            const first = harness.storedPoints()[0]
            const served = harness.serveTilesFor(first.b, first.l, 18, root.width, root.height)
            verify(served > 0)
            mouseClick(findChild(list, "showPointButton"))
            const map = topPage()
            compare(findChild(map, "markers").count, 2)
            const tiles = findChild(map, "tileMap")
            tryCompare(tiles, "loadedTiles", served, longWait)
            waitForRendering(map)
            harness.saveArtifact(map, "coord-map.png")
            Navigator.pop()

            // 6. A photo from the thumbnail with the scripted camera.
            mouseClick(cellOf(topPage(), "pointGrid", "dataGridBody", 0, 3))
            detail = topPage()
            mouseClick(findChild(detail, "cameraButton"))
            const camera = topPage()
            tryVerify(() => camera.camera && camera.camera.ready, shortWait)
            waitForRendering(camera)
            harness.saveArtifact(camera, "coord-camera.png")
            mouseClick(findChild(camera, "shutter"))
            tryVerify(() => harness.modalActive(), shortWait)
            tryVerify(() => findChild(root, "takePictureDialog") !== null, shortWait)
            // The dialog fades in over 100 ms.
            tryCompare(findChild(root, "kavoModalContent"), "opacity", 1, shortWait)
            waitForRendering(root)
            harness.saveArtifact(camera, "coord-confirm.png")
            // The app's "Save", not the module's lower-case one.
            compare(findChild(root, "savePhotoButton").modelData.label, "Save")
            mouseClick(findChild(root, "savePhotoButton"))
            tryVerify(() => !harness.modalActive(), shortWait)
            tryCompare(camera.photos, "imageCount", 1, shortWait)
            mouseClick(findChild(camera, "cameraClose"))
            compare(harness.topRoutePage(), "CoordImagesPage.qml")
            const gallery = topPage()
            tryCompare(findChild(gallery, "galleryTitle"), "text", "1/1", shortWait)
            waitForRendering(gallery)
            harness.saveArtifact(gallery, "coord-gallery.png")
            const files = harness.photoFiles("p1")
            compare(files.length, 1)
            verify(/^\d\d-\d\d-\d\d_\d\d-\d\d-\d\d-\d\d\d\.jpg$/.test(files[0]), files[0])
        }

        // Turns `page` to Arabic and back, checking its back button and what `sides` names
        // (an object name, whether it stands at the right in Arabic and in English) on the
        // way; saves the Arabic screen as `shot`.
        function turnsWithTheLanguage(page, backName, sides, shot) {
            waitForRendering(page)
            const back = findChild(page, backName)
            verify(back, backName)
            verify(Reading.across(back, root) < 0.5)
            const english = Reading.shownOf(grabImage(root), back)
            const sideOf = (name) => Reading.across(findChild(page, name), root) > 0.5
            try {
                verify(harness.setLanguage("ar"))
                tryVerify(() => Reading.across(back, root) > 0.5, shortWait)
                for (const [name, rightInArabic] of sides)
                    compare(sideOf(name), rightInArabic, name)
                waitForRendering(page)
                verify(Reading.isMirrorImage(Reading.shownOf(grabImage(root), back), english))
                harness.saveArtifact(page, shot + "-ar.png")
            } finally {
                verify(harness.setLanguage("en"))
            }
            tryVerify(() => Reading.across(back, root) < 0.5, shortWait)
            for (const [name, , rightInEnglish] of sides)
                compare(sideOf(name), rightInEnglish, name)
        }

        // The coordinate pages turn with the language, at once: in Arabic the back at the right
        // and pointing right, the point count at the right and the delete icon at the left; the
        // grid of figures keeps its columns left to right, the check column first, at the left.
        // In English again as they were.
        function test_rightToLeftLanguagesMirrorTheCoordinatePages() {
            openWorld(2)
            const list = openList()
            turnsWithTheLanguage(list, "kavoHeaderBack",
                                 [["pointCount", true, false], ["deleteIcon", false, true],
                                  ["dataGridCheckAll", false, false]],
                                 "coord-list")
            mouseClick(findChild(list, "createButton"))
            turnsWithTheLanguage(topPage(), "kavoHeaderBack", [], "coord-create")
            Navigator.pop()
            mouseClick(cellOf(topPage(), "pointGrid", "dataGridBody", 0, 3))
            compare(harness.topRoutePage(), "CoordDetailPage.qml")
            tryCompare(topPage().controller.grid, "rowCountValue", 13, shortWait)
            turnsWithTheLanguage(topPage(), "kavoHeaderBack", [], "coord-detail")
        }

        function test_checkBoxesCheckAllAndDeleting() {
            openWorld(3)
            const list = openList()
            const icon = findChild(list, "deleteIcon")
            compare(icon.active, false)
            compare(findChild(list, "showPointButton").enabled, false)
            compare(findChild(list, "createButton").enabled, true)
            const all = findChild(findChild(list, "pointGrid"), "dataGridCheckAll")
            mouseClick(all)
            compare(list.controller.grid.allChecked, true)
            compare(icon.active, true)
            mouseClick(all)
            compare(icon.active, false)
            // Each check lands before the next tap: the grid redraws its rows on every change.
            mouseClick(rowCheck(list, 0))
            tryVerify(() => rowChecked(list, 0), shortWait, "row 0 checked")
            mouseClick(rowCheck(list, 2))
            tryVerify(() => rowChecked(list, 2), shortWait, "row 2 checked")
            compare(findChild(list, "showPointButton").enabled, true)
            mouseClick(icon)
            tryVerify(() => harness.modalActive(), shortWait)
            const dialog = findChild(root, "kavoDialogTitle")
            verify(dialog)
            compare(dialog.text, "Delete 2 Point(s)?")
            mouseClick(findChild(root, "kavoDialogCancel"))
            tryVerify(() => !harness.modalActive(), shortWait)
            compare(harness.storedPoints().length, 3)
            mouseClick(icon)
            tryVerify(() => harness.modalActive(), shortWait)
            mouseClick(findChild(root, "kavoDialogConfirm"))
            tryVerify(() => !harness.modalActive(), shortWait)
            compare(harness.storedPoints().length, 1)
            compare(harness.storedPoints()[0].id, "p2")
            tryCompare(list.controller.grid, "rowCountValue", 1, shortWait)
            compare(findChild(list, "pointCount").text, "1")
            // The same row opens its page again after returning.
            mouseClick(cellOf(list, "pointGrid", "dataGridBody", 0, 2))
            compare(harness.topRoutePage(), "CoordDetailPage.qml")
            Navigator.pop()
            mouseClick(cellOf(list, "pointGrid", "dataGridBody", 0, 2))
            compare(harness.topRoutePage(), "CoordDetailPage.qml")
        }

        // The page goes while its delete question is up: confirming closes the question and
        // deletes nothing.
        function test_aDeleteConfirmedAfterTheListWentOnlyClosesTheQuestion() {
            openWorld(3)
            const list = openList()
            const controller = list.controller
            compare(controller.count, 3)
            mouseClick(findChild(findChild(list, "pointGrid"), "dataGridCheckAll"))
            mouseClick(findChild(list, "deleteIcon"))
            tryVerify(() => harness.modalActive())
            Navigator.pop()
            // A wrapper of a deleted object reads its properties as undefined.
            tryVerify(() => controller.count === undefined, 3000, "the list's controller went")
            mouseClick(findChild(root, "kavoDialogConfirm"))
            tryVerify(() => !harness.modalActive(), 3000, "the question closed")
            compare(harness.storedPoints().length, 3)
        }

        // What a row stores is what its field shows once the filters had their say.
        function test_theCreationRowsRefuseWhatTheyCannotHold() {
            openWorld(0)
            verify(harness.pushNamed("/coord/CoordCreatePage"))
            const page = topPage()
            compare(findChild(page, "nameRow").errorText, "Cannot be empty")
            compare(findChild(page, "saveButton").enabled, false)
            compare(findChild(page, "typeRow").tabs, ["Measure", "Control", "Input", "Base"])
            compare(findChild(page, "typeRow").selectedIndex, 2)
            compare(findChild(page, "systemRow").tabs, ["BLH", "ECEF", "ENZ"])
            const c = page.controller
            const cases = [
                {system: "BLH", field: "nameField", typed: "abcdefghijabcdefghijabcdefghijX",
                 shown: "abcdefghijabcdefghijabcdefghij", stored: () => c.nameText},
                {system: "BLH", field: "coordField0", typed: "91", shown: "9",
                 stored: () => c.rowTexts[0]},
                {system: "BLH", field: "coordField0", typed: "-90", shown: "-90",
                 stored: () => c.rowTexts[0]},
                {system: "BLH", field: "coordField1", typed: "-181", shown: "-18",
                 stored: () => c.rowTexts[1]},
                {system: "BLH", field: "coordField1", typed: "1a2", shown: "12",
                 stored: () => c.rowTexts[1]},
                {system: "ECEF", field: "coordField0", typed: "12a", shown: "12",
                 stored: () => c.rowTexts[0]},
                {system: "ECEF", field: "coordField2", typed: "-6378137.5x", shown: "-6378137.5",
                 stored: () => c.rowTexts[2]},
            ]
            let system = "BLH"
            for (const row of cases) {
                if (row.system !== system) {
                    // Another form empties the rows.
                    mouseClick(findChild(findChild(page, "systemRow"), "tab_" + row.system))
                    system = row.system
                    compare(findChild(page, "coordRow0").label, "X")
                    compare(findChild(page, "coordField0").text, "")
                }
                const field = findChild(page, row.field)
                typeInto(field, row.typed)
                compare(field.text, row.shown, row.field + " " + row.typed)
                compare(row.stored(), row.shown, row.field + " " + row.typed + " stored")
            }
            compare(findChild(page, "saveButton").enabled, true)
        }

        // The edit page's height: a refused character leaves the stored height as shown.
        function test_theEditedHeightStoresWhatItShows() {
            openWorld(1)
            verify(harness.pushNamed("/coord/CoordDetailPage", {"pointId": "p1"}))
            mouseClick(findChild(topPage(), "modifyButton"))
            compare(harness.topRoutePage(), "CoordEditPage.qml")
            const edit = topPage()
            const height = findChild(edit, "heightField")
            const cases = [
                {typed: "2", shown: "2"},
                {typed: "2a", shown: "2"},
                {typed: "-1.5", shown: "-1.5"},
                {typed: "1.2.3", shown: "1.23"},
            ]
            for (const row of cases) {
                typeInto(height, row.typed)
                compare(height.text, row.shown, row.typed)
                compare(edit.controller.heightText, row.shown, row.typed + " stored")
            }
        }

        function test_theConfirmationDialogAndTheGallery() {
            openWorld(1)
            verify(harness.pushNamed("/coord/CoordDetailPage", {"pointId": "p1"}))
            mouseClick(findChild(topPage(), "cameraButton"))
            const camera = topPage()
            tryVerify(() => camera.camera.ready, shortWait)
            // Redo keeps nothing; a barrier tap and the back key leave the dialog up.
            mouseClick(findChild(camera, "shutter"))
            tryVerify(() => harness.modalActive(), shortWait)
            harness.modalTapBarrier()
            verify(harness.modalActive())
            verify(harness.modalBack())
            verify(harness.modalActive())
            mouseClick(findChild(root, "redoButton"))
            tryVerify(() => !harness.modalActive(), shortWait)
            compare(harness.photoFiles("p1").length, 0)
            for (let i = 0; i < 3; ++i) {
                mouseClick(findChild(camera, "shutter"))
                tryVerify(() => harness.modalActive(), shortWait)
                mouseClick(findChild(root, "savePhotoButton"))
                tryVerify(() => !harness.modalActive(), shortWait)
                tryCompare(camera.photos, "imageCount", i + 1, shortWait)
            }
            mouseClick(findChild(camera, "cameraClose"))
            const gallery = topPage()
            tryCompare(findChild(gallery, "galleryTitle"), "text", "1/3", shortWait)
            const view = findChild(gallery, "gallery")
            // Two swipes to the left turn to the third photo.
            for (let i = 0; i < 2; ++i) {
                mouseDrag(view, view.width * 0.8, view.height / 2, -view.width * 0.6, 0)
                tryVerify(() => !view.moving, shortWait)
            }
            tryCompare(findChild(gallery, "galleryTitle"), "text", "3/3", shortWait)
            const remove = findChild(gallery, "deleteButton")
            compare(remove.modelData.label, "Delete")
            mouseClick(remove.children[0])
            tryCompare(findChild(gallery, "galleryTitle"), "text", "2/2", shortWait)
            mouseClick(remove.children[0])
            tryCompare(findChild(gallery, "galleryTitle"), "text", "1/1", shortWait)
            mouseClick(remove.children[0])
            tryCompare(findChild(gallery, "galleryTitle"), "text", "0/0", shortWait)
            compare(gallery.controller.canDelete, false)
            compare(harness.photoFiles("p1").length, 0)
        }

        function test_aFailedCameraStartToastsAndClosesThePage() {
            openWorld(1)
            harness.setCamera(false, false, "CameraAccessDenied")
            verify(harness.pushNamed("/coord/CoordDetailPage", {"pointId": "p1"}))
            const detail = topPage()
            mouseClick(findChild(detail, "cameraButton"))
            tryVerify(() => harness.topRoutePage() === "CoordDetailPage.qml", shortWait)
            tryVerify(() => topPage() === detail, shortWait)
            compare(harness.toastText(), "Error: refused")
        }

        function test_theRealCameraOnAMachineWithoutOne() {
            openWorld(1, true)
            verify(harness.pushNamed("/coord/CoordDetailPage", {"pointId": "p1"}))
            const detail = topPage()
            mouseClick(findChild(detail, "cameraButton"))
            tryVerify(() => topPage() === detail, shortWait)
            verify(harness.toastText().startsWith("Error: "), harness.toastText())
        }

        function test_anUnknownPointShowsDashesAndNoModify() {
            openWorld(1)
            verify(harness.pushNamed("/coord/CoordDetailPage", {"pointId": "nope"}))
            const page = topPage()
            tryCompare(page.controller.grid, "rowCountValue", 13, shortWait)
            compare(page.controller.grid.cellText(0, "content"), "")
            compare(page.controller.grid.cellText(3, "content"), "--")
            compare(findChild(page, "modifyButton").enabled, false)
            verify(findChild(page, "cameraButton").visible)
        }

        function test_theMapZoomsWithTheWheelAndPinchWithinItsBounds() {
            openWorld(1)
            const list = openList()
            mouseClick(rowCheck(list, 0))
            mouseClick(findChild(list, "showPointButton"))
            const map = findChild(topPage(), "tileMap")
            compare(map.zoom, 18)
            compare(findChild(topPage(), "layerButton").visible, false)
            for (let i = 0; i < 8; ++i) mouseWheel(map, 100, 100, 0, 120)
            compare(map.zoom, 20)
            for (let i = 0; i < 60; ++i) mouseWheel(map, 100, 100, 0, -120)
            compare(map.zoom, 3)
            const touch = touchEvent(map)
            touch.press(0, map, 150, 300).press(1, map, 200, 300).commit()
            touch.move(0, map, 100, 300).move(1, map, 300, 300).commit()
            tryVerify(() => map.zoom > 4.9 && map.zoom < 5.1, shortWait, "zoom " + map.zoom)
            touch.release(0, map, 100, 300).release(1, map, 300, 300).commit()
        }
    }
}
