import QtQml.Models
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veyrun.L10n
import widgets
import ui.desktop_setting

// The desktop language page: the current language, and a menu of the
// selectable ones in list order with the current one marked.
Item {
    id: page

    property DesktopController controller: Shell.desktopController as DesktopController

    RowLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 40
        spacing: 16

        Image {
            objectName: "languageIcon"
            source: "images/language.svg"
            sourceSize.width: 24
            sourceSize.height: 24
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

            LanguageMenu {
                id: languageMenu
                objectName: "languageMenu"
                y: languageButton.height
                controller: page.controller

                Instantiator {
                    model: page.controller ? page.controller.localeNames : []
                    delegate: LocaleMenuItem {}
                    onObjectAdded: (index, item) => languageMenu.insertItem(index, item)
                    onObjectRemoved: (index, item) => languageMenu.removeItem(item)
                }
            }
        }
    }
}
