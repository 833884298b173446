import QtQuick
import QtTest
import widgets

// Later.call: the function runs once the caller has returned, a failing one is reported and
// the next still runs.
TestCase {
    name: "Later"

    function test_theFunctionRunsAfterTheCallerReturns() {
        const calls = []
        Later.call(() => calls.push("later"))
        calls.push("now")
        tryVerify(() => calls.length === 2)
        compare(calls, ["now", "later"])
    }

    function test_aThrowingFunctionDoesNotStopTheNext() {
        const calls = []
        ignoreWarning(new RegExp("Error: refused"))
        Later.call(() => { throw new Error("refused") })
        Later.call(() => calls.push("next"))
        tryVerify(() => calls.length === 1)
    }

    function test_aValueThatIsNoFunctionIsRefused() {
        ignoreWarning(new RegExp("Later.call: not a function"))
        Later.call(42)
        wait(0)
    }
}
