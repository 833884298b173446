import QtQuick
import QtTest
import ui.home

Item {
    id: testWindow
    width: 700
    height: 600

    Rectangle { anchors.fill: parent; color: "#111636" }

    Component {
        id: panelComponent
        LanPanel {
            anchors.fill: parent
            forwarding: harness.forwarding
            devices: harness.devices
        }
    }

    TestCase {
        name: "LanPanel"
        when: windowShown

        function makePanel(devices) {
            harness.reset(devices)
            const panel = createTemporaryObject(panelComponent, testWindow)
            verify(panel)
            return panel
        }

        function test_pageStates_data() {
            return [
                { tag: "noDevices", devices: [], noDevicesShown: true, cards: 0 },
                // Unsupported serials are not listed.
                { tag: "onlyUnsupported", devices: [["ACME0001", "127.0.0.9"]], noDevicesShown: true, cards: 0 },
                { tag: "oneCard", devices: [["SORVIK12345678", "127.0.0.1"]], noDevicesShown: false, cards: 1 },
                { tag: "twoCards", devices: [["SORVIK12345678", "127.0.0.1"], ["QUILLON12345678", "127.0.0.2"]],
                  noDevicesShown: false, cards: 2 },
            ]
        }

        function test_pageStates(row) {
            const panel = makePanel(row.devices)
            compare(findChild(panel, "noDevices").visible, row.noDevicesShown)
            compare(findChild(panel, "deviceCards").count, row.cards)
            const field = findChild(panel, "addressField")
            compare(field.text, "192.168.")
            compare(field.placeholderText, "IPAddress")
            verify(field.enabled)
            compare(findChild(panel, "connectButton").text, "Connect")
            compare(findChild(panel, "pointCloudDot").color, Qt.color("#FF3B30"))
            compare(findChild(panel, "poseDot").color, Qt.color("#FF3B30"))
            compare(findChild(panel, "serviceState").text, "Not running")
            compare(findChild(panel, "serviceSwitch").checked, false)
        }

        function test_cardShowsSerialIdAndHost() {
            const panel = makePanel([["SORVIK12345678", "127.0.0.1"]])
            const card = findChild(panel, "deviceCard_SORVIK12345678")
            verify(card)
            compare(findChild(card, "cardName").text, "SORVIK12345678")
            compare(findChild(card, "cardId").text, "ID: SORVIK12345678")
            compare(findChild(card, "cardHost").text, "127.0.0.1")
        }

        // Every model's card shows its picture, never the question mark.
        function test_cardShowsTheModelsPicture_data() {
            return [
                { tag: "pellar", serial: "PELLAR220400089", picture: "pellar.webp" },
                { tag: "quillon", serial: "QUILLON240012345", picture: "quillon.webp" },
                { tag: "tormund", serial: "TORMUND240012345", picture: "tormund.webp" },
                { tag: "sorvik", serial: "SORVIK12345678", picture: "sorvik.webp" },
            ]
        }

        function test_cardShowsTheModelsPicture(row) {
            const panel = makePanel([[row.serial, "127.0.0.1"]])
            const card = findChild(panel, "deviceCard_" + row.serial)
            verify(card)
            const picture = findChild(card, "cardPicture")
            tryCompare(picture, "status", Image.Ready, shortWait)
            verify(picture.source.toString().endsWith("images/" + row.picture))
            verify(picture.sourceSize.width > 0)
            compare(findChild(card, "cardUnknownPicture").visible, false)
        }

        function test_tappingACardFillsTheAddressAndSerialThenConnectTurnsDotsGreen() {
            const panel = makePanel([["SORVIK12345678", "127.0.0.1"]])
            mouseClick(findChild(panel, "deviceCard_SORVIK12345678"))
            compare(findChild(panel, "addressField").text, "127.0.0.1")
            compare(findChild(panel, "serialText").text, "SORVIK12345678")
            compare(harness.toastText, "切换设备...")
            compare(harness.windowOpens, 0)

            mouseClick(findChild(panel, "connectButton"))
            compare(findChild(panel, "connectButton").text, "Disconnect")
            verify(!findChild(panel, "addressField").enabled)
            compare(harness.windowOpens, 1)
            tryCompare(findChild(panel, "pointCloudDot"), "color", Qt.color("#34C759"), shortWait)
            tryCompare(findChild(panel, "poseDot"), "color", Qt.color("#34C759"), shortWait)
            tryCompare(findChild(panel, "serialText"), "text", "SORVIK87654321", shortWait)

            mouseClick(findChild(panel, "serviceSwitch"))
            tryCompare(findChild(panel, "serviceState"), "text", "Running", shortWait)
            compare(findChild(panel, "codeText").text, "482913")
            compare(findChild(panel, "serviceSwitch").checked, true)
            mouseClick(findChild(panel, "copyCode"))
            compare(harness.clipboardText(), "sn:\nSORVIK87654321\ncode:\n482913")
            waitForRendering(panel)
            harness.saveScreenshot(panel, "desktop-lan-panel")

            mouseClick(findChild(panel, "connectButton"))
            compare(findChild(panel, "connectButton").text, "Connect")
            verify(findChild(panel, "addressField").enabled)
            compare(harness.windowCloses, 1)
        }

        function test_typedAddressReachesTheController() {
            const panel = makePanel([])
            const field = findChild(panel, "addressField")
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const key of "127.0.0.1") keyClick(key)
            compare(harness.forwarding.address, "127.0.0.1")
            // Typing leaves the field bound: a card still fills it.
            harness.forwarding.chooseDevice("SORVIK12345678", "127.0.0.3")
            compare(field.text, "127.0.0.3")
        }
    }
}
