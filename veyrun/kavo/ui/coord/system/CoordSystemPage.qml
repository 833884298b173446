import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import kavo.ui
import widgets
import "../../ThemeColor.js" as ThemeColor

// The coordinate-system editor: the header, five tabs of parameter rows and, in create mode,
// "Apply" and "Save" over the bottom edge. The page's controller holds every rule; this only
// lays out and binds.
Rectangle {
    id: page

    property var coordSystemId
    property bool createMode: false
    // Made once, with the route's arguments in place; it goes with the page.
    property CoordSystemEditor controller: null

    color: "white"
    Component.onCompleted: controller = CoordSystemScreens.createEditor(page, coordSystemId, createMode)

    Loader {
        anchors.fill: parent
        active: page.controller !== null
        sourceComponent: content
    }

    Component {
        id: content
        Item {

            KavoPageHeader {
                id: header
                anchors.top: parent.top
                width: parent.width
                title: page.controller.title
            }

            TabBar {
                id: tabs
                objectName: "coordSystemTabs"
                anchors.top: header.bottom
                width: parent.width
                Repeater {
                    model: page.controller.tabTitles
                    TabButton {
                        required property string modelData
                        required property int index
                        objectName: "coordSystemTab" + index
                        text: modelData
                        width: implicitWidth
                    }
                }
            }
            // The bar scrolls: while tabs lie beyond its end (the right edge, the left one in a
            // right-to-left layout) that edge fades out under an arrow.
            Rectangle {
                id: more
                objectName: "coordSystemTabsMore"
                readonly property bool fromRight: LayoutMirroring.enabled
                anchors.right: tabs.right
                anchors.top: tabs.top
                anchors.bottom: tabs.bottom
                width: 36 * UiDimens.w
                visible: tabs.contentWidth > tabs.width + 1 && tabs.contentItem
                         && !(fromRight ? tabs.contentItem.atXBeginning : tabs.contentItem.atXEnd)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    // Clear towards the tabs, white at the bar's end.
                    GradientStop { position: 0; color: more.fromRight ? "white" : "#00FFFFFF" }
                    GradientStop { position: more.fromRight ? 0.4 : 0.6; color: "#F0FFFFFF" }
                    GradientStop { position: 1; color: more.fromRight ? "#00FFFFFF" : "white" }
                }
                ReadingArrow {
                    anchors.right: parent.right
                    anchors.rightMargin: 6 * UiDimens.w
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18 * UiDimens.w
                    height: width
                    forward: true
                    color: ThemeColor.primary
                    stroke: 0.16
                }
            }

            StackLayout {
                id: pages
                anchors.top: tabs.bottom
                anchors.bottom: buttons.visible ? buttons.top : parent.bottom
                width: parent.width
                currentIndex: tabs.currentIndex
                Repeater {
                    model: page.controller.tabs
                    ParameterRowsView {
                        required property var modelData
                        required property int index
                        objectName: "coordSystemPage" + index
                        editor: page.controller
                        tab: index
                        rows: modelData
                    }
                }
            }

            RowLayout {
                id: buttons
                objectName: "coordSystemButtons"
                visible: page.controller.createMode
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10 * UiDimens.w
                width: parent.width
                spacing: 0
                CommonButton {
                    objectName: "coordSystemApply"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: page.controller.applyText
                    onPressed: page.controller.apply()
                }
                CommonButton {
                    objectName: "coordSystemSave"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: page.controller.saveText
                    onPressed: page.controller.save()
                }
            }
        }
    }
}
