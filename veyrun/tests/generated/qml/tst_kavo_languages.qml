import QtQuick
import QtTest
import Kavo.L10n as Kavo

// The texts of the module's point measurement page and CORS form in settings
// rows, looked at in each further language of the module.
Item {
    width: 720
    height: 900

    // The English texts of the rows, to find one left where a language has its own.
    readonly property var english: ({
        pointMeasurement: "Point measurement", pointName: "Name",
        phraseCenterHeightM: "Phase center height (m)", samplingTimes: "Number of acquisitions",
        antennaSketchMap: "Antenna schematic", start: "start", measuring: "Measuring",
        measuringCancel: "Slide Cancel", warningOfGpsUnavailable: "GPS non-fixed solution",
        corsSettings: "CORS Settings", connectServer: "Connect Server",
        connectUrl: "Server Address", connectPort: "Port", username: "Username",
        password: "Password", mountPoint: "Mount Point", automatic: "Automatic",
        manual: "Manual", history: "History", save: "Save", accessState: "Account Error",
        validLength: "Need ≥ 2 Characters"
    })

    component SettingsRow: Rectangle {
        property string key
        property alias text: label.text
        width: 700
        height: label.implicitHeight + 12
        color: "white"
        border.color: "#dddddd"
        Text {
            id: label
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 16
        }
    }

    Column {
        id: measurePage
        Repeater {
            id: measureRows
            model: ["pointMeasurement", "pointName", "phraseCenterHeightM", "samplingTimes",
                    "antennaSketchMap", "start", "measuring", "measuringCancel",
                    "warningOfGpsUnavailable"]
            SettingsRow { key: modelData; text: Kavo.S[modelData] }
        }
    }

    Column {
        id: corsPage
        y: 420
        Repeater {
            id: corsRows
            model: ["corsSettings", "connectServer", "connectUrl", "connectPort", "username",
                    "password", "mountPoint", "automatic", "manual", "history", "save"]
            SettingsRow { key: modelData; text: Kavo.S[modelData] }
        }
        SettingsRow {
            id: accessRow
            key: "accessState"
            text: Kavo.S.corsAccessState(Kavo.S.stateError)
        }
        SettingsRow { id: lengthRow; key: "validLength"; text: Kavo.S.corsInputValidLength(2) }
    }

    TestCase {
        name: "KavoFurtherLanguages"
        when: windowShown

        function switchTo(language) {
            localeSwitch.start(language, "")
            localeSwitch.releaseApp()
            localeSwitch.releaseModule()
            tryVerify(function() { return localeSwitch.done }, shortWait)
        }

        function rowsOf(repeater) {
            var rows = []
            for (var i = 0; i < repeater.count; ++i)
                rows.push(repeater.itemAt(i))
            return rows
        }

        function test_moduleRows_data() {
            // Keys whose text in that language is the English one on purpose.
            return [
                { tag: "uk", same: [] }, { tag: "ru", same: [] }, { tag: "ko", same: [] },
                { tag: "ja", same: [] }, { tag: "it", same: ["password"] },
                { tag: "fr", same: [] }, { tag: "es", same: ["manual"] },
                { tag: "de", same: ["pointName", "start", "connectPort", "mountPoint"] },
                { tag: "ar", same: [] }
            ]
        }

        function test_moduleRows(row) {
            switchTo(row.tag)
            var rows = rowsOf(measureRows).concat(rowsOf(corsRows)).concat([accessRow, lengthRow])
            for (var i = 0; i < rows.length; ++i) {
                var item = rows[i]
                verify(item.visible)
                verify(item.text.length > 0, row.tag + ": " + item.key + " is empty")
                if (row.same.indexOf(item.key) < 0)
                    verify(item.text !== english[item.key],
                           row.tag + ": " + item.key + " is left in English")
            }
            waitForRendering(corsPage)
            verify(localeSwitch.saveScreenshot(measurePage, "i18n/kavo-" + row.tag + "-measure"))
            verify(localeSwitch.saveScreenshot(corsPage, "i18n/kavo-" + row.tag + "-cors"))
        }
    }
}
