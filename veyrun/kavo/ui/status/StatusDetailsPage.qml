import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavo.L10n as Kavo
import kavo.ui
import "../ThemeColor.js" as ThemeColor
import widgets

// The receiver's status details: the dark band with the header and the status band, then one
// tab, "Data", holding the raw data view.
Rectangle {
    id: page

    color: "white"

    Rectangle {
        id: band
        objectName: "statusDetailsBand"
        anchors.top: parent.top
        width: parent.width
        height: header.height + statusBox.height
        color: ThemeColor.dark

        KavoPageHeader {
            id: header
            width: parent.width
            title: Kavo.S.statusInfo
        }
        Item {
            id: statusBox
            objectName: "statusAreaBox"
            anchors.top: header.bottom
            width: parent.width
            height: 90 * UiDimens.w

            // Narrow at the top and bottom: the caption and the two rows of cells share the
            // 90 units without touching.
            StatusArea {
                objectName: "statusArea"
                anchors.fill: parent
                anchors.leftMargin: 12 * UiDimens.w
                anchors.rightMargin: 12 * UiDimens.w
                anchors.topMargin: 4 * UiDimens.w
                anchors.bottomMargin: 6 * UiDimens.w
            }
        }
    }

    TabBar {
        id: tabs
        anchors.top: band.bottom
        width: parent.width

        TabButton {
            objectName: "dataTab"
            text: Kavo.S.data
        }
    }

    StackLayout {
        anchors.top: tabs.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: tabs.currentIndex

        KavoDataView {
            objectName: "kavoDataView"
        }
    }
}
