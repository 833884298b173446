import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import widgets

// The desktop shell: blurred background, side menu and the three page slots.
Item {
    id: desktop

    // Sigma 100 at full size is blurred at an eighth of the size and scaled up:
    // the same picture for a fraction of the samples.
    readonly property int blurScale: 8

    Item {
        id: blurred
        width: desktop.width / desktop.blurScale
        height: desktop.height / desktop.blurScale
        scale: desktop.blurScale
        transformOrigin: Item.TopLeft

        Image {
            id: background
            anchors.fill: parent
            source: "images/home_bg_main_pad.png"
            fillMode: Image.Stretch
            smooth: true
            visible: false
        }

        GaussianBlur {
            objectName: "backgroundBlur"
            anchors.fill: parent
            source: background
            deviation: 100 / desktop.blurScale
            radius: 32
            samples: 65
            transparentBorder: false
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationSidebar {
            objectName: "sidebar"
            Layout.preferredWidth: 50
            Layout.fillHeight: true
            selected: Shell.currentPage
            onSelect: (key) => Shell.selectMenu(key)
        }

        StackLayout {
            objectName: "desktopPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: Shell.currentPage

            Loader { objectName: "homeSlot"; source: Shell.homePage }
            Loader { objectName: "settingsSlot"; source: Shell.settingsPage }
            Loader { objectName: "aboutSlot"; source: Shell.aboutPage }
        }
    }
}
