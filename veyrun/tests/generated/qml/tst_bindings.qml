import QtQuick
import QtTest
import Veyrun.L10n
import Kavo.L10n as Kavo

Item {
    Text { id: appGetter; textFormat: Text.PlainText; text: S.cancel }
    Text { id: appMethod; textFormat: Text.PlainText; text: S.timeDay(2) }
    Text { id: moduleGetter; textFormat: Text.PlainText; text: Kavo.S.save }
    Text { id: moduleMethod; textFormat: Text.PlainText; text: Kavo.S.deletePoint(3) }

    SignalSpy { id: appSignal; target: S; signalName: "languageChanged" }
    SignalSpy { id: moduleSignal; target: Kavo.S; signalName: "languageChanged" }

    TestCase {
        name: "CatalogueBindings"

        function test_textsChangeOnlyOnceEveryLoadCompleted() {
            compare(appGetter.text, "Cancel")
            compare(appMethod.text, "2 days")
            compare(moduleGetter.text, "save")  // the module's own English until a catalogue registers
            compare(moduleMethod.text, "Delete 3 Point(s)?")

            localeSwitch.start("zh", "CN")
            localeSwitch.releaseApp()
            tryVerify(function() { return localeSwitch.appLoaded }, 5000)
            // The app's catalogue answers already, but the module's load is pending.
            compare(S.cancel, "取消")
            compare(appGetter.text, "Cancel")
            compare(appMethod.text, "2 days")
            compare(moduleGetter.text, "save")
            compare(appSignal.count, 0)
            compare(moduleSignal.count, 0)

            localeSwitch.releaseModule()
            tryVerify(function() { return localeSwitch.done }, 5000)
            compare(appGetter.text, "取消")
            compare(appMethod.text, "2天")
            compare(moduleGetter.text, "保存", "shared keys answer from the app's family")
            // The module has no Chinese texts yet: its own keys stay English.
            compare(moduleMethod.text, "Delete 3 Point(s)?")
            compare(appSignal.count, 1)
            compare(moduleSignal.count, 1)
        }
    }
}
