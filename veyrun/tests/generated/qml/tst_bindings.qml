import QtQuick
import QtTest
import Veyrun.L10n
import Kavo.L10n as Kavo

Item {
    width: 640
    height: 400

    Text { id: appGetter; textFormat: Text.PlainText; text: S.cancel }
    Text { id: appMethod; textFormat: Text.PlainText; text: S.timeDay(2) }
    Text { id: moduleGetter; textFormat: Text.PlainText; text: Kavo.S.save }
    Text { id: moduleMethod; textFormat: Text.PlainText; text: Kavo.S.deletePoint(3) }

    // A column of module texts for a person to look at in each Chinese catalogue.
    Rectangle {
        id: moduleColumn
        y: 80
        width: parent.width
        height: moduleTexts.implicitHeight + 16
        color: "white"
        Column {
            id: moduleTexts
            x: 8
            y: 8
            spacing: 4
            Text { id: libraryTitle; textFormat: Text.PlainText; text: Kavo.S.menuCoordinateLibrary }
            Text { id: deleteQuestion; textFormat: Text.PlainText; text: Kavo.S.deletePoint(3) }
            Text { id: lengthHint; textFormat: Text.PlainText; text: Kavo.S.corsInputValidLength(8) }
            Text { id: accountState; textFormat: Text.PlainText; text: Kavo.S.corsAccessState(Kavo.S.stateError) }
            Text { textFormat: Text.PlainText; text: Kavo.S.positioningByInvalid + " / " + Kavo.S.ttsInvalidPositioning }
            Text { id: loginFailure; textFormat: Text.PlainText; text: Kavo.S.loginError }
            Text { textFormat: Text.PlainText; text: Kavo.S.apnConfigHintContent }
            Text { textFormat: Text.PlainText; text: Kavo.S.exportPathPrefixIos + Kavo.S.fileFormat }
            Text { id: sharedCustom; textFormat: Text.PlainText; text: Kavo.S.custom + " / " + Kavo.S.save }
        }
    }

    SignalSpy { id: appSignal; target: S; signalName: "languageChanged" }
    SignalSpy { id: moduleSignal; target: Kavo.S; signalName: "languageChanged" }

    TestCase {
        name: "CatalogueBindings"
        when: windowShown

        function test_textsChangeOnlyOnceEveryLoadCompleted() {
            compare(appGetter.text, "Cancel")
            compare(appMethod.text, "2 days")
            compare(moduleGetter.text, "save")  // the module's own English until a catalogue registers
            compare(moduleMethod.text, "Delete 3 Point(s)?")

            localeSwitch.start("zh", "CN")
            localeSwitch.releaseApp()
            tryVerify(function() { return localeSwitch.appLoaded }, shortWait)
            // The app's catalogue answers already, but the module's load is pending.
            compare(S.cancel, "取消")
            compare(appGetter.text, "Cancel")
            compare(appMethod.text, "2 days")
            compare(moduleGetter.text, "save")
            compare(appSignal.count, 0)
            compare(moduleSignal.count, 0)

            localeSwitch.releaseModule()
            tryVerify(function() { return localeSwitch.done }, shortWait)
            compare(appGetter.text, "取消")
            compare(appMethod.text, "2天")
            compare(moduleGetter.text, "保存", "shared keys answer from the app's family")
            compare(moduleMethod.text, "删除3个坐标点？")
            compare(appSignal.count, 1)
            compare(moduleSignal.count, 1)
        }

        function switchTo(country) {
            localeSwitch.start("zh", country)
            localeSwitch.releaseApp()
            localeSwitch.releaseModule()
            tryVerify(function() { return localeSwitch.done }, shortWait)
        }

        // Named to run after the test above, which needs the state before any load
        // (test functions run in name order).
        function test_zhModuleColumnInEachChineseCatalogue_data() {
            return [
                { tag: "zh_CN", country: "CN", library: "坐标点库", question: "删除3个坐标点？",
                  length: "需 ≥ 8 个字符", account: "账号错误", login: "登录错误",
                  shared: "自定义 / 保存" },
                { tag: "zh_TW", country: "TW", library: "坐標點庫", question: "刪除3個坐標點？",
                  length: "需 ≥ 8 個字元", account: "帳號錯誤", login: "登入錯誤",
                  shared: "自訂 / 保存" },
                { tag: "zh_HK", country: "HK", library: "坐標點庫", question: "刪除3個坐標點？",
                  length: "需 ≥ 8 個字元", account: "帳號錯誤", login: "登錄錯誤",
                  shared: "自定義 / 保存" }
            ]
        }

        function test_zhModuleColumnInEachChineseCatalogue(row) {
            switchTo(row.country)
            compare(libraryTitle.text, row.library)
            compare(deleteQuestion.text, row.question)
            compare(lengthHint.text, row.length)
            compare(accountState.text, row.account)
            compare(loginFailure.text, row.login)
            compare(sharedCustom.text, row.shared)
            verify(libraryTitle.contentWidth > 0)
            waitForRendering(moduleColumn)
            verify(localeSwitch.saveScreenshot(moduleColumn, "module-texts-" + row.tag),
                   "screenshot saved")
        }
    }
}
