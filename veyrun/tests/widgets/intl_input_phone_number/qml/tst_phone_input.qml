import QtQuick
import QtQuick.Controls
import QtTest
import widgets.intl_input_phone_number

Item {
    id: testWindow
    width: 480
    height: 720

    Rectangle { anchors.fill: parent; color: "white" }

    Component {
        id: inputComponent
        InternationalPhoneNumberInput {
            x: 20
            y: 40
            width: 440
            placeholderText: "Phone number"
            searchPlaceholderText: "Search by region name or dial code"
        }
    }

    // What a right-to-left app puts around its screens.
    Component {
        id: mirroredComponent
        Item {
            id: page
            required property InputWidgetState controller
            property alias input: mirroredInput
            anchors.fill: parent
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            InternationalPhoneNumberInput {
                id: mirroredInput
                controller: page.controller
                x: 20
                y: 40
                width: 440
                placeholderText: "رقم الهاتف"
            }
        }
    }

    Component {
        id: listComponent
        CountrySearchListWidget {
            anchors.fill: parent
            searchPlaceholderText: "Search by region name or dial code"
        }
    }

    TestCase {
        name: "PhoneInput"
        when: windowShown

        function makeInput(options) {
            const input = createTemporaryObject(inputComponent, testWindow,
                                                { controller: phoneHarness.input(options) })
            verify(input)
            return input
        }

        function focusField(input) {
            const field = findChild(input, "intl_text_input_key")
            mouseClick(field, field.width - 10, field.height / 2)
            tryVerify(() => field.activeFocus, shortWait)
            return field
        }

        // Types one digit at a time and lets the controller report each edit.
        function typeDigits(digits) {
            for (const digit of digits) {
                const before = phoneHarness.reportCount
                keyClick(digit)
                tryVerify(() => phoneHarness.reportCount > before, shortWait)
            }
        }

        function overlay() {
            return testWindow.Overlay.overlay
        }

        function dialCodeShown(input) {
            return findChild(findChild(input, "intl_dropdown_key"), "countryItemDialCode").text
        }

        function cleanup() {
            phoneHarness.setArabic(false)
        }

        function test_typingAChineseNumberGroupsItAndReportsItValid() {
            const input = makeInput({ isoCode: "CN" })
            const field = focusField(input)
            typeDigits("13800138000")
            tryCompare(field, "text", "138 0013 8000", shortWait)
            compare(field.cursorPosition, 13)
            compare(phoneHarness.lastNumber, "+8613800138000")
            compare(phoneHarness.lastValid, true)
            verify(!findChild(input, "intl_error_text").visible)
            phoneHarness.saveScreenshot(input, "phone_input_en_valid")
        }

        function test_invalidNumbersShowTheErrorAndDeletingKeepsIt() {
            const input = makeInput({ isoCode: "CN" })
            const field = focusField(input)
            const error = findChild(input, "intl_error_text")
            verify(!error.visible)
            typeDigits("1a3")
            compare(field.text, "1a3")
            compare(phoneHarness.lastNumber, "+8613")
            compare(phoneHarness.lastValid, false)
            tryVerify(() => error.visible, shortWait)
            compare(error.text, "Wrong phone number")
            phoneHarness.saveScreenshot(input, "phone_input_en_invalid")
            for (let i = 0; i < 3; ++i) {
                const before = phoneHarness.reportCount
                keyClick(Qt.Key_Backspace)
                tryVerify(() => phoneHarness.reportCount > before, shortWait)
            }
            compare(field.text, "")
            compare(phoneHarness.lastNumber, "+86")
            compare(phoneHarness.lastValid, false)
            verify(error.visible)
        }

        function test_aPasteIsCutToFifteenCharacters() {
            const input = makeInput({ isoCode: "CN" })
            const field = focusField(input)
            phoneHarness.setClipboard("+86 138-0013-8000")
            keySequence(StandardKey.Paste)
            tryCompare(phoneHarness, "reportCount", 1, shortWait)
            compare(field.text, "+86 138-0013-80")
            compare(phoneHarness.lastNumber, "+86+86138001380")
            compare(phoneHarness.lastValid, false)
        }

        function test_aValidInitialNumberIsShownFormatted() {
            const input = makeInput({ isoCode: "CN", number: "+8613800138000" })
            const field = findChild(input, "intl_text_input_key")
            tryCompare(field, "text", "138 0013 8000", shortWait)
            tryCompare(phoneHarness, "lastValid", true, shortWait)
            verify(!findChild(input, "intl_error_text").visible)
        }

        function test_searchingTheDialogAndTappingTaiwan() {
            const input = makeInput({ isoCode: "CN" })
            const field = focusField(input)
            typeDigits("912345678")
            compare(phoneHarness.lastValid, false)
            mouseClick(findChild(input, "intl_dropdown_key"))
            let search = null
            tryVerify(() => (search = findChild(overlay(), "intl_search_input_key")) !== null, shortWait)
            const dialog = findChild(overlay(), "intlCountryDialog")
            tryVerify(() => dialog.opened, shortWait)
            mouseClick(search)
            keyClick("8")
            keyClick("6")
            const list = findChild(overlay(), "intl_country_list")
            tryCompare(list, "count", 6, shortWait)
            for (const code of ["CN", "KI", "KN", "SI", "TW", "TT"])
                tryVerify(() => findChild(list, "intl_country_" + code + "_key") !== null, shortWait, code)
            phoneHarness.saveScreenshot(input, "phone_dialog_search_86")
            const reports = phoneHarness.reportCount
            const typed = field.text
            mouseClick(findChild(list, "intl_country_TW_key"))
            tryVerify(() => !dialog.visible, shortWait)
            compare(dialCodeShown(input), "+886")
            // Taiwan's mobile number now: parsed again at once, the text kept as typed.
            tryVerify(() => phoneHarness.reportCount > reports, shortWait)
            compare(phoneHarness.lastNumber, "+886912345678")
            compare(phoneHarness.lastValid, true)
            compare(field.text, typed)
        }

        function test_aTapOutsideTheDialogPicksNothing() {
            const input = makeInput({ isoCode: "CN" })
            mouseClick(findChild(input, "intl_dropdown_key"))
            let dialog = null
            tryVerify(() => (dialog = findChild(overlay(), "intlCountryDialog")) !== null, shortWait)
            tryVerify(() => dialog.opened, shortWait)
            mouseClick(testWindow, 5, 5)
            tryVerify(() => findChild(overlay(), "intlCountryDialog") === null, shortWait)
            compare(dialCodeShown(input), "+86")
            compare(phoneHarness.reportCount, 0)
        }

        function test_pickingFromTheDropDown() {
            const input = makeInput({ isoCode: "CN", kind: "DROPDOWN", inField: false })
            const dropdown = findChild(input, "intl_dropdown_key")
            mouseClick(dropdown)
            tryVerify(() => dropdown.popup.opened, shortWait)
            let entry = null
            tryVerify(() => (entry = findChild(dropdown.popup.contentItem, "intl_country_CX_key")) !== null, shortWait)
            // Entries pad their dial codes; the closed face does not.
            compare(findChild(entry, "countryItemDialCode").text, "+61" + " ".repeat(6))
            compare(dialCodeShown(input), "+86")
            phoneHarness.saveScreenshot(input, "phone_dropdown")
            mouseClick(entry)
            tryVerify(() => !dropdown.popup.visible, shortWait)
            compare(dialCodeShown(input), "+61")
            tryCompare(phoneHarness, "reportCount", 1, shortWait)
        }

        function test_pickingFromTheBottomSheet() {
            const input = makeInput({ isoCode: "CN", kind: "BOTTOM_SHEET" })
            mouseClick(findChild(input, "intl_dropdown_key"))
            let sheet = null
            tryVerify(() => (sheet = findChild(overlay(), "intlCountrySheet")) !== null, shortWait)
            tryVerify(() => sheet.position === 1, shortWait)
            phoneHarness.saveScreenshot(input, "phone_bottom_sheet")
            const search = findChild(sheet.contentItem, "intl_search_input_key")
            mouseClick(search)
            keyClick("d")
            keyClick("e")
            keyClick("u")
            let entry = null
            tryVerify(() => (entry = findChild(sheet.contentItem, "intl_country_DE_key")) !== null, shortWait)
            mouseClick(entry)
            tryVerify(() => findChild(overlay(), "intlCountrySheet") === null, shortWait)
            compare(dialCodeShown(input), "+49")
        }

        function test_aSelectorWithOneCountryCannotBeOpened() {
            const input = makeInput({ isoCode: "CN", countryCodes: ["CN"] })
            const button = findChild(input, "intl_dropdown_key")
            verify(!button.enabled)
            mouseClick(button)
            wait(50)
            verify(findChild(overlay(), "intlCountryDialog") === null)

            // The drop-down kind shows the plain entry instead.
            const plain = makeInput({ isoCode: "CN", kind: "DROPDOWN", countryCodes: ["CN"] })
            verify(findChild(plain, "intl_dropdown_key") === null)
            compare(findChild(plain, "countryItemDialCode").text, "+86")
        }

        function test_aTapAboveTheSheetPicksNothing() {
            const input = makeInput({ isoCode: "CN", kind: "BOTTOM_SHEET" })
            mouseClick(findChild(input, "intl_dropdown_key"))
            let sheet = null
            tryVerify(() => (sheet = findChild(overlay(), "intlCountrySheet")) !== null, shortWait)
            tryVerify(() => sheet.position === 1, shortWait)
            mouseClick(testWindow, testWindow.width / 2, 10)
            tryVerify(() => findChild(overlay(), "intlCountrySheet") === null, shortWait)
            compare(dialCodeShown(input), "+86")
            compare(phoneHarness.reportCount, 0)
        }

        function test_theListInChineseAndASearchThatFindsNothing() {
            const model = phoneHarness.countryList("zh")
            const list = createTemporaryObject(listComponent, testWindow, { model: model })
            verify(list)
            const view = findChild(list, "intl_country_list")
            compare(view.count, 246)
            phoneHarness.saveScreenshot(list, "phone_list_zh")
            const search = findChild(list, "intl_search_input_key")
            mouseClick(search)
            keyClick("c")
            keyClick("n")
            tryCompare(view, "count", 0, shortWait)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            for (const c of "中国")
                search.insert(search.cursorPosition, c)
            tryCompare(view, "count", 4, shortWait)
            mouseClick(findChild(view, "intl_country_CN_key"))
            compare(phoneHarness.lastPicked, "CN")
        }

        function test_theSelectorStaysLeftInArabic_data() {
            return [
                { tag: "inField", inField: true },
                { tag: "beside", inField: false },
            ]
        }

        function test_theSelectorStaysLeftInArabic(row) {
            phoneHarness.setArabic(true)
            const page = createTemporaryObject(mirroredComponent, testWindow, {
                controller: phoneHarness.input({ isoCode: "CN", inField: row.inField, language: "ar",
                                                 invalidMessage: "رقم الهاتف غير صحيح" })
            })
            const input = page.input
            const selector = findChild(input, "intl_dropdown_key")
            const field = findChild(input, "intl_text_input_key")
            const selectorRight = selector.mapToItem(testWindow, selector.width, 0).x
            const textLeft = field.mapToItem(testWindow, field.leftPadding, 0).x
            verify(selectorRight <= textLeft, selectorRight + " > " + textLeft)
            focusField(input)
            typeDigits("13800138000")
            tryCompare(field, "text", "138 0013 8000", shortWait)
            compare(phoneHarness.lastValid, true)
            phoneHarness.saveScreenshot(input, "phone_input_ar_valid_" + row.tag)
            keyClick(Qt.Key_Backspace)
            tryCompare(phoneHarness, "lastValid", false, shortWait)
            const error = findChild(input, "intl_error_text")
            tryVerify(() => error.visible, shortWait)
            compare(error.text, "رقم الهاتف غير صحيح")
            phoneHarness.saveScreenshot(input, "phone_input_ar_invalid_" + row.tag)
        }
    }
}
