import QtQuick
import QtTest
import ui.slam

Item {
    id: testWindow
    width: 400
    height: 300

    Component {
        id: renderModeComponent
        RenderModeButton {}
    }
    Component {
        id: viewModeComponent
        PointCloudViewModeButton {}
    }
    SignalSpy { id: asked; signalName: "changed" }

    TestCase {
        name: "ViewButtons"
        when: windowShown

        function test_viewModeButton_data() {
            return [
                // Two-dimensional: the 3D picture, and a tap asks for 3D.
                { tag: "twoDimensional", dimension: 0, picture: "images/icon_3d_active.png", asks: 1 },
                { tag: "threeDimensional", dimension: 1, picture: "images/icon_2d_active.png", asks: 0 },
            ]
        }

        function test_viewModeButton(row) {
            const button = createTemporaryObject(viewModeComponent, testWindow,
                                                 { dimension: row.dimension, size: 50 })
            const image = findChild(button, "viewModeImage")
            verify(image.source.toString().endsWith(row.picture), image.source)
            tryCompare(image, "status", Image.Ready, shortWait)
            compare(button.width, 50)
            compare(button.height, 50)
            compare(image.width, 44)
            asked.target = button
            asked.clear()
            mousePress(button)
            compare(image.opacity, 0.6)
            mouseRelease(button)
            compare(image.opacity, 1)
            compare(asked.count, 1)
            compare(asked.signalArguments[0][0], row.asks)
            // The owner decides: until it sets the dimension the picture stays.
            verify(image.source.toString().endsWith(row.picture))
        }

        function test_renderModeButtonStartsAtTheViewerAndSetsThePick() {
            const box = createTemporaryObject(renderModeComponent, testWindow,
                                              { controller: harness.renderMode(1, testWindow) })
            compare(findChild(box, "renderModeTitle").text, "Elevation")
            compare(findChild(box, "renderModeTitle").font.bold, true)
            compare(findChild(box, "renderModeArrow").text, "\u25BC")
            mouseClick(box)
            tryVerify(() => box.popup.opened, shortWait)
            compare(findChild(box, "renderModeArrow").text, "\u25B2")
            compare(box.count, 3)
            const list = box.popup.contentItem
            tryVerify(() => list.itemAtIndex(2) !== null, shortWait, "count " + list.count + " height " + list.height)
            const row = list.itemAtIndex(2)
            verify(row)
            compare(row.contentItem.text, "Intensity")
            compare(row.contentItem.font.bold, false)
            mouseClick(row)
            tryVerify(() => !box.popup.visible, shortWait)
            compare(harness.colorModeSets(), ["apiSetColorMode 2"])
            compare(findChild(box, "renderModeTitle").text, "Intensity")
            compare(box.currentIndex, 2)
            // The index stays bound to the controller after a pick.
            box.controller.choose(0)
            compare(box.currentIndex, 0)
            compare(findChild(box, "renderModeTitle").text, "True Color")
        }
    }
}
