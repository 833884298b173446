import QtQuick
import widgets

// The web page screen: the shell's Browser on the route's {"url", "title"}.
Browser {
    id: page

    property var routeArgument
    readonly property var shown: accountPages.webViewArgument(routeArgument)

    headerController: ControlFactory.pageHeader(page)
    controller: ControlFactory.browser(shown.url, shown.title, page)
}
