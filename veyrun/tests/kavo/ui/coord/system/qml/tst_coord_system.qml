import QtQuick
import QtTest
import kavo.ui
import "../../../../../support/qml/ReadingDirection.js" as Reading
import widgets

// The coordinate-system editor as the operator meets it: opened by its route, driven with
// real mouse and key events, the project and its file checked in the temporary store.
Item {
    id: root
    width: 375
    height: 667

    // The pages the navigator pushes, one above the other.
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
        name: "CoordSystem"
        when: windowShown

        function cleanup() {
            KavoModal.close()
            while (harness.routeCount > 1)
                Navigator.pop()
        }

        function openPage(argument) {
            verify(harness.pushNamed("/coord/CoordSystemPage", argument))
            const page = pageHost.pages[pageHost.pages.length - 1]
            verify(page)
            tryVerify(() => page.controller !== null, shortWait)
            waitForRendering(page)
            return page
        }
        function tab(page, index) {
            const button = findChild(page, "coordSystemTab" + index)
            mouseClick(button)
            tryCompare(findChild(page, "coordSystemTabs"), "currentIndex", index, shortWait)
            const view = findChild(page, "coordSystemPage" + index)
            waitForItemPolished(findChild(view, "parameterRows"))
            return view
        }
        function row(view, key) {
            const found = findChild(view, "row_" + key)
            verify(found, "row " + key)
            return found.item
        }
        // The row's text; none while the row is being made anew.
        function rowText(view, key) {
            const found = findChild(view, "row_" + key)
            const item = found ? found.item : null
            if (!item)
                return undefined
            const field = findChild(item, "field_" + key)
            if (field)
                return field.text
            const value = findChild(item, "settingTextValue") || findChild(item, "settingSelectValue")
            if (value)
                return value.text
            return findChild(item, "settingDropdown").displayText
        }
        function field(view, key) {
            return findChild(row(view, key), "field_" + key)
        }
        // Replaces a field's text by typing: all selected, then the keys.
        function typeInto(view, key, text) {
            const input = field(view, key)
            // A row just made is placed when its column is next polished; until then it lies
            // under the others.
            tryVerify(() => input.width > 100, shortWait)
            waitForItemPolished(findChild(view, "parameterRows"))
            mouseClick(input)
            verify(input.activeFocus)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
            for (const c of text)
                keyClick(c)
            wait(0)
            return input
        }
        function chooseMenuEntry(view, key, index) {
            const combo = findChild(row(view, key), "settingDropdown")
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true, shortWait)
            const entry = combo.popup.contentItem.itemAtIndex(index)
            verify(entry)
            mouseClick(entry)
            tryCompare(combo.popup, "visible", false, shortWait)
        }
        function press(page, name) {
            mouseClick(findChild(findChild(page, name), "commonButtonBox"))
        }

        function test_aNewSystemChosenAsUtmLocatedAndSavedBecomesTheCurrentProject() {
            const page = openPage({ "createMode": true })
            const projection = tab(page, 1)
            compare(rowText(projection, "type"), "3-degree Gauss-Kruger")
            compare(rowText(projection, "scale"), "1.0")
            verify(findChild(projection, "row_planeHeight"))

            chooseMenuEntry(projection, "type", 2)
            tryVerify(() => rowText(projection, "scale") === "0.9996", shortWait)
            verify(!findChild(projection, "row_planeHeight"))

            harness.locateAt(116.4)
            mouseClick(findChild(row(projection, "centralMeridian"), "locateButton"))
            tryVerify(() => rowText(projection, "centralMeridian") === "117:00:00", shortWait)

            const before = harness.projectFolderCount()
            press(page, "coordSystemSave")
            tryCompare(harness, "routeCount", 1, shortWait)
            compare(harness.topRoute(), "/")
            compare(harness.projectFolderCount(), before + 1)
            compare(harness.currentSystemText().split("\n")[1],
                    "3 117.0 0.0 0.0 500000.0 0.0 0.9996 0 1 1")
        }

        function test_whatIsTypedReachesTheStateAndTheFileAndLettersNever() {
            const page = openPage({ "createMode": true })
            const projection = tab(page, 1)
            const north = typeInto(projection, "northward", "12a5.5")
            compare(north.text, "125.5")
            // Over the bound: the last digit is refused.
            const east = typeInto(projection, "eastward", "10000000")
            compare(east.text, "1000000")
            const scale = typeInto(projection, "scale", "150")
            compare(scale.text, "15")
            typeInto(projection, "scale", "")
            compare(scale.text, "")
            typeInto(projection, "scale", "1.5")
            // Switched on, a group shows its rows.
            const datum = tab(page, 2)
            mouseClick(row(datum, "on"))
            tryVerify(() => findChild(datum, "row_K(ppm)") !== null, shortWait)
            compare(rowText(datum, "model"), "Bursa-Wolf parameters")
            compare(rowText(datum, "DX(m)"), "0.0")
            typeInto(datum, "RX('')", "-2.5")
            press(page, "coordSystemSave")
            tryCompare(harness, "routeCount", 1, shortWait)
            const lines = harness.currentSystemText().split("\n")
            compare(lines[1], "0 0.0 0.0 125.5 1000000.0 0.0 1.5 0 1 1")
            compare(lines[2], "1 0.0 0.0 0.0 -2.5 0.0 0.0 0.0")
        }

        function test_theEllipsoidDialogMakesACustomEllipsoidToType() {
            const page = openPage({ "createMode": true })
            const ellipsoid = tab(page, 0)
            verify(!field(ellipsoid, "src.a").enabled)
            compare(field(ellipsoid, "src.a").text, "6378137.0")
            mouseClick(findChild(row(ellipsoid, "src"), "settingSelectBox"))
            tryCompare(KavoModal, "active", true, shortWait)
            tryVerify(() => findChild(modalLayer, "ellipsoidType_Custom") !== null, shortWait)
            waitForRendering(modalLayer)
            verify(harness.saveArtifact(root, "coordsys-ellipsoid-dialog.png"))
            mouseClick(findChild(modalLayer, "ellipsoidType_Custom"))
            compare(page.controller.ellipsoidSelect.selectedIndex, 4)
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))
            tryCompare(KavoModal, "active", false, shortWait)
            tryVerify(() => findChild(ellipsoid, "row_src.a.custom") !== null, shortWait)
            compare(rowText(ellipsoid, "src"), "Custom")
            const a = field(ellipsoid, "src.a.custom")
            verify(a.enabled)
            compare(a.text, "")
            compare(a.placeholderText, "6378140.0")
            typeInto(ellipsoid, "src.a.custom", "6378000.5")
            compare(a.text, "6378000.5")
            // Cancelling a choice sends nothing.
            mouseClick(findChild(row(ellipsoid, "target"), "settingSelectBox"))
            tryVerify(() => findChild(modalLayer, "ellipsoidType_WGS-84") !== null, shortWait)
            mouseClick(findChild(modalLayer, "ellipsoidType_WGS-84"))
            mouseClick(findChild(modalLayer, "kavoDialogCancel"))
            tryCompare(KavoModal, "active", false, shortWait)
            compare(rowText(ellipsoid, "target"), "CGCS2000")
            press(page, "coordSystemSave")
            tryCompare(harness, "routeCount", 1, shortWait)
            compare(harness.currentSystemText().split("\n")[0], "4 1")
            compare(harness.currentSystemText().split("\n")[5],
                    "6378000.5 298.0 6378137.0 298.2572221")
        }

        function test_dmsFieldsKeepTheirLayoutAndApplyShowsTheAppliedSystem() {
            harness.prepareProject("rotation.cs", "Rotated grid")
            const page = openPage({ "createMode": true })
            const projection = tab(page, 1)
            const meridian = field(projection, "centralMeridian")
            compare(meridian.placeholderText, "ddd:mm:ss")
            mouseClick(meridian)
            keyClick(Qt.Key_End)
            keyClick("x")
            compare(meridian.text, "000:00:00")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
            compare(meridian.text, "000:00:00")
            typeInto(projection, "northward", "42")
            // Another project's system replaces what the fields show, typed texts included.
            press(page, "coordSystemApply")
            tryCompare(KavoModal, "active", true, shortWait)
            tryVerify(() => findChild(modalLayer, "projectSelectRow0") !== null, shortWait)
            let row = null
            for (let i = 0; findChild(modalLayer, "projectSelectRow" + i); ++i) {
                if (findChild(modalLayer, "projectSelectRow" + i).text === "Rotated grid")
                    row = findChild(modalLayer, "projectSelectRow" + i)
            }
            verify(row)
            mouseClick(row)
            tryCompare(row, "selected", true, shortWait)
            // The list is drawn anew with the mark: the card settles before the confirm.
            waitForRendering(modalLayer)
            mouseClick(findChild(modalLayer, "kavoDialogConfirm"))
            tryCompare(KavoModal, "active", false, shortWait)
            tryVerify(() => rowText(projection, "centralMeridian") === "114:00:00", shortWait)
            compare(rowText(projection, "northward"), "0.0")
            const plane = tab(page, 3)
            compare(rowText(plane, "r"), "000:00:30")
            compare(rowText(plane, "k"), "1.00002")
            press(page, "coordSystemSave")
            tryCompare(harness, "routeCount", 1, shortWait)
            compare(harness.currentSystemText().split("\n")[3],
                    "1 12.5 -7.25 0.008333333333333333 1.00002")
        }

        function test_aStoredSystemShowsReadOnlyWithoutButtons() {
            const id = harness.storedSystem("all-off.cs")
            const page = openPage({ "coordSystemId": id })
            verify(!findChild(page, "coordSystemButtons").visible)
            const projection = tab(page, 1)
            compare(rowText(projection, "type"), "UTM")
            compare(rowText(projection, "centralMeridian"), "117:00:00")
            compare(rowText(projection, "scale"), "0.9996")
            const zone = findChild(row(projection, "hasZoneId"), "settingSwitch")
            verify(!zone.enabled)
            verify(!zone.checked)
            verify(findChild(row(projection, "xIsNorthward"), "settingSwitch").checked)
            waitForRendering(page)
            // The five tabs run past the edge: the edge fades under an arrow until the bar is
            // scrolled to its end.
            const tabs = findChild(page, "coordSystemTabs")
            const more = findChild(page, "coordSystemTabsMore")
            verify(tabs.contentWidth > tabs.width, "the tabs fit; no cue to test")
            verify(more.visible)
            verify(harness.saveArtifact(root, "coordsys-view.png"))
            tabs.contentItem.contentX = tabs.contentWidth - tabs.width
            tryVerify(() => !more.visible)
            tabs.contentItem.contentX = 0
        }

        // The editor turns with the language, at once: in Arabic the back at the right and
        // pointing right, the first tab at the right end of the bar, which runs on leftwards
        // with the cue of more tabs at its left edge, hidden once scrolled to its end; in
        // English again as it was.
        function test_rightToLeftLanguagesMirrorTheEditor() {
            const page = openPage({ "createMode": true })
            const back = findChild(page, "kavoHeaderBack")
            const tabs = findChild(page, "coordSystemTabs")
            const more = findChild(page, "coordSystemTabsMore")
            const first = findChild(page, "coordSystemTab0")
            const second = findChild(page, "coordSystemTab1")
            verify(Reading.across(back, root) < 0.5)
            const english = Reading.shownOf(grabImage(root), back)
            try {
                verify(harness.setLanguage("ar"))
                tryVerify(() => Reading.across(back, root) > 0.5, shortWait)
                tryVerify(() => Reading.across(first, root) > Reading.across(second, root), shortWait)
                verify(Reading.across(first, root) > 0.5)
                tryVerify(() => more.visible, shortWait)
                verify(Reading.across(more, root) < 0.5)
                waitForRendering(page)
                verify(Reading.isMirrorImage(Reading.shownOf(grabImage(root), back), english))
                verify(harness.saveArtifact(root, "coordsys-tab-ellipsoid-ar.png"))
                tabs.contentItem.contentX = tabs.contentItem.originX
                tryVerify(() => !more.visible, shortWait)
                tab(page, 1)
                waitForRendering(page)
                verify(harness.saveArtifact(root, "coordsys-tab-projection-ar.png"))
            } finally {
                verify(harness.setLanguage("en"))
            }
            tryVerify(() => Reading.across(back, root) < 0.5, shortWait)
            tryVerify(() => Reading.across(first, root) < Reading.across(second, root), shortWait)
        }

        function test_screenshotsOfTheFiveTabsInCreateMode() {
            const page = openPage({ "createMode": true })
            const names = ["ellipsoid", "projection", "datum-model", "plane-fitting",
                           "height-fitting"]
            for (let i = 0; i < 5; ++i) {
                const view = tab(page, i)
                if (i >= 2) {
                    mouseClick(row(view, "on"))
                    tryVerify(() => findChild(view, "row_model") !== null, shortWait)
                }
                waitForRendering(page)
                verify(harness.saveArtifact(root, "coordsys-tab-" + names[i] + ".png"))
            }
            const height = findChild(page, "coordSystemPage4")
            compare(rowText(height, "model"), "Surface Fitting")
            verify(findChild(height, "row_Y0"))
        }
    }
}
