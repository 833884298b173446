import QtQuick
import QtQuick.Controls
import Veyrun.L10n
import ui.slam

// The colour-mode drop-down: the chosen mode's title in bold on a dark grey
// header, the modes in plain text below it. The controller (a
// RenderModeButtonController) starts it at the viewer's colour mode.
ComboBox {
    id: box

    required property RenderModeButtonController controller

    implicitWidth: 160
    implicitHeight: 36
    model: controller.titles
    currentIndex: controller.currentIndex
    onActivated: (index) => {
        box.controller.choose(index)
        // The pick wrote currentIndex; the controller stays its source.
        box.currentIndex = Qt.binding(() => box.controller.currentIndex)
    }

    Connections {
        target: S
        function onLanguageChanged() { box.controller.refreshTitles() }
    }

    background: Rectangle {
        radius: 6
        color: box.popup.visible ? "#3A3A3C" : "#2C2C2E"
        border.width: 1
        border.color: "#48484A"
    }

    contentItem: Text {
        objectName: "renderModeTitle"
        // The arrow stands at the reading side's end: the title keeps clear of it either way.
        leftPadding: box.mirrored ? box.indicator.width + 20 : 12
        rightPadding: box.mirrored ? 12 : box.indicator.width + 20
        text: box.controller.currentTitle
        textFormat: Text.PlainText
        color: "white"
        font.bold: true
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Text {
        objectName: "renderModeArrow"
        x: box.mirrored ? 12 : box.width - width - 12
        anchors.verticalCenter: box.verticalCenter
        text: box.popup.visible ? "\u25B2" : "\u25BC"
        textFormat: Text.PlainText
        color: "#C7C7CC"
        font.pixelSize: 10
    }

    delegate: ItemDelegate {
        id: row
        required property int index
        required property string modelData
        objectName: "renderModeRow" + index
        // The list's current row is the box's highlighted one.
        width: ListView.view.width
        highlighted: ListView.isCurrentItem
        contentItem: Text {
            text: row.modelData
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { color: row.highlighted ? "#48484A" : "#3A3A3C" }
    }

    popup: Popup {
        objectName: "renderModeList"
        y: box.height
        width: box.width
        padding: 0
        implicitHeight: contentItem.implicitHeight
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
        }
        background: Rectangle { color: "#3A3A3C"; radius: 6 }
    }
}
