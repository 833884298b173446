import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import widgets

// The desktop language page: the current language, and a menu of the
// selectable ones in list order with the current one marked.
Item {
    id: page

    property QtObject controller: Shell.desktopController

    RowLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 40
        spacing: 16

        Image {
            objectName: "languageIcon"
            source: "images/language.svg"
            sourceSize: Qt.size(24, 24)
        }

        Text {
            objectName: "languageLabel"
            text: S.myPageLanguage
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
        }

        Rectangle {
            objectName: "languageDivider"
            Layout.preferredWidth: 1
            Layout.preferredHeight: 24
            color: "#4DFFFFFF"
        }

        Button {
            id: languageButton
            objectName: "languageButton"
            text: page.controller ? page.controller.currentName : ""
            leftPadding: 16
            rightPadding: 16
            onClicked: languageMenu.open()

            background: Rectangle {
                implicitWidth: 140
                implicitHeight: 36
                radius: 4
                color: "black"
                border.width: 1
                border.color: "#80FFFFFF"
            }
            contentItem: Text {
                text: languageButton.text
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            Menu {
                id: languageMenu
                objectName: "languageMenu"
                y: languageButton.height

                Instantiator {
                    model: page.controller ? page.controller.localeNames : []
                    // Not checkable: a click must never unmark the current entry;
                    // only the controller moves the mark.
                    delegate: MenuItem {
                        id: localeItem
                        required property int index
                        required property string modelData
                        readonly property bool marked: page.controller.currentIndex === index
                        objectName: "localeItem" + index
                        text: modelData
                        // The mark's side follows the reading direction.
                        leftPadding: mirrored ? 12 : 32
                        rightPadding: mirrored ? 32 : 12
                        onTriggered: page.controller.setLocaleAt(index)

                        indicator: Text {
                            x: localeItem.mirrored ? localeItem.width - width - 10 : 10
                            anchors.verticalCenter: parent.verticalCenter
                            visible: localeItem.marked
                            text: "\u2713"
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                        }
                    }
                    onObjectAdded: (index, item) => languageMenu.insertItem(index, item)
                    onObjectRemoved: (index, item) => languageMenu.removeItem(item)
                }
            }
        }
    }
}
