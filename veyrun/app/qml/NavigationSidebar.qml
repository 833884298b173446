import QtQuick

// The compact side menu: home and settings items, and the help button as footer.
Rectangle {
    id: bar

    // The selected DesktopMenuKey as int.
    property int selected: 0
    signal select(int key)

    color: "#96111636"

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 4
        spacing: 4

        MenuTile {
            objectName: "menuHome"
            width: parent.width
            selected: bar.selected === 0
            onTapped: bar.select(0)
            HouseIcon { anchors.centerIn: parent }
        }
        MenuTile {
            objectName: "menuSettings"
            width: parent.width
            selected: bar.selected === 1
            onTapped: bar.select(1)
            GearIcon { anchors.centerIn: parent }
        }
    }

    MenuTile {
        objectName: "menuHelp"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 4
        onTapped: bar.select(2)
        HelpIcon {
            anchors.centerIn: parent
            opacity: 0.54
        }
    }
}
