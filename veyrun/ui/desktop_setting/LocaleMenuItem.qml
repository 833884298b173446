import QtQuick
import QtQuick.Controls

// One entry of the language menu. Not checkable: a click must never unmark the current entry;
// only the controller moves the mark.
MenuItem {
    id: localeItem

    required property int index
    required property string modelData
    // Null until the entry is in its menu.
    readonly property LanguageMenu languageMenu: menu as LanguageMenu
    readonly property bool marked: languageMenu !== null && languageMenu.controller !== null
                                   && languageMenu.controller.currentIndex === index

    objectName: "localeItem" + index
    text: modelData
    // The mark's side follows the reading direction.
    leftPadding: mirrored ? 12 : 32
    rightPadding: mirrored ? 32 : 12
    onTriggered: languageMenu.controller.setLocaleAt(index)

    indicator: Text {
        x: localeItem.mirrored ? localeItem.width - width - 10 : 10
        anchors.verticalCenter: parent.verticalCenter
        visible: localeItem.marked
        text: "\u2713"
        textFormat: Text.PlainText
        font.pixelSize: 14
    }
}
