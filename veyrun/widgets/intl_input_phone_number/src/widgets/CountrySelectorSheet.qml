import QtQuick
import QtQuick.Controls
import widgets.intl_input_phone_number

// The country list in a modal sheet from the bottom edge, curved at the top; a tap on the dimmed
// area above it closes it and picks nothing.
Drawer {
    id: sheet

    // The CountrySearchListModel of this opening, owned by the popup.
    property CountrySearchListModel listModel
    property string searchPlaceholderText

    objectName: "intlCountrySheet"
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 360
    height: parent ? parent.height * 0.9 : 480
    padding: 0
    topPadding: 12

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "white"
        }
        // Square lower corners: only the top is curved.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: "white"
        }
    }

    contentItem: CountrySearchListWidget {
        model: sheet.listModel
        searchPlaceholderText: sheet.searchPlaceholderText
        onTapped: sheet.close()
    }
}
