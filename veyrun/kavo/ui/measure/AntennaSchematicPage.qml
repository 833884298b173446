import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kavo.L10n as Kavo
import kavo.ui
import widgets

// Which height the measurement asks for: the drawing with its labels in Chinese or English.
// The page slides in from the right over 300 ms while it fades in and the screen under it,
// still drawn, blurs; closing runs the same backwards.
Item {
    id: page

    // 0 while out, 1 when fully in.
    property real shown: 0
    readonly property Item below: StackView.view && StackView.index > 0
                                  ? StackView.view.get(StackView.index - 1) : null
    readonly property alias transition: transition

    // Not opaque: the screen under it stays drawn, though the stack hides what is not on top.
    Connections {
        target: page.below
        function onVisibleChanged() { page.keepBelowDrawn() }
    }
    StackView.onActivated: keepBelowDrawn()
    function keepBelowDrawn() {
        if (below && !below.visible && StackView.status === StackView.Active) below.visible = true
    }
    Component.onCompleted: transition.run(1, null)

    GaussianBlur {
        objectName: "schematicBlur"
        anchors.fill: parent
        visible: page.below !== null
        source: page.below
        deviation: 5 * page.shown
        radius: Math.ceil(deviation * 2)
        samples: radius * 2 + 1
    }

    Rectangle {
        id: sheet
        objectName: "schematicSheet"
        width: page.width
        height: page.height
        x: page.width * (1 - page.shown)
        opacity: page.shown
        color: "white"

        KavoPageHeader {
            id: header
            width: parent.width
            title: Kavo.S.antennaSketchMap
            backAction: function() { transition.run(0, function() { Navigator.pop() }) }
        }

        Item {
            anchors.top: header.bottom
            anchors.topMargin: 20 * UiDimens.w
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20 * UiDimens.w
            width: parent.width

            Image {
                objectName: "schematicDrawing"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: "../../assets/images/image_antenna_height_discription_bg.png"
            }
            Image {
                objectName: "schematicLabels"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: MeasurePages.schematicLabels()
            }
        }
    }

    NumberAnimation {
        id: transition
        property var done: null
        target: page
        property: "shown"
        duration: 300
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        onFinished: if (done) done()

        function run(to, then) {
            stop()
            done = then
            from = page.shown
            transition.to = to
            start()
        }
    }
}
