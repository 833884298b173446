import QtQuick
import widgets
import ui.projectList

// The search result page ("/searchProject"): the heading with the keyword and the number of
// results, over a page of cards. Every decision is its ProjectSearchPage's.
Rectangle {
    id: page

    property var routeArgument
    readonly property ProjectSearchPageModel view: ProjectPages.searchView(page, routeArgument)
    readonly property real w: UiDimens.w

    color: "#0f153e"

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        controller: ControlFactory.pageHeader(page)
    }
    Text {
        id: heading
        objectName: "searchHeading"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.margins: 16 * page.w
        text: page.view.heading
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 16 * UiDimens.sp
    }
    ProjectListList {
        objectName: "searchCards"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        cards: page.view.list
    }
    ProjectOperationDialogs { operations: page.view.operations }
}
