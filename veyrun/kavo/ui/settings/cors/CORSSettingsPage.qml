import QtQuick
import Kavo.L10n as Kavo
import kavo.ui

// The CORS settings page: the module's header and the form, on the page's own form state.
Rectangle {
    id: page

    property var routeArgument
    readonly property CorsSettingFormState form: CorsPages.createCorsSettingForm(page)

    color: "white"

    KavoPageHeader {
        id: header
        anchors.top: parent.top
        width: parent.width
        title: Kavo.S.corsSettings
    }

    CorsSettingForm {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        form: page.form
    }
}
