import QtQuick
import widgets

// The web page screen: the shell's Browser on the route's {"url", "title"}.
Browser {
    id: page

    property var routeArgument

    headerController: ControlFactory.pageHeader(page)
    controller: ControlFactory.webView(routeArgument, page)
}
