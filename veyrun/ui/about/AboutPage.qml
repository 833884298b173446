import QtQuick
import QtQuick.Layouts
import Veyrun.L10n
import widgets
import ui.about

// The about page: the product header, the logo, and the installed package's
// version and build number.
Item {
    id: page

    // Made with the page, so the package is read once per page.
    property AboutPageController about: DesktopPages.aboutPage(page)

    Item {
        id: header
        objectName: "aboutHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 200
        clip: true

        Image {
            objectName: "aboutHeaderImage"
            anchors.fill: parent
            source: "images/about_iPad.png"
            fillMode: Image.PreserveAspectCrop
        }

        FlavorText {
            objectName: "productName"
            anchors.centerIn: parent
            text: "VEYRUN"
            color: "white"
            font.pixelSize: 36
            font.bold: true
            font.letterSpacing: 4
        }
    }

    ColumnLayout {
        anchors.top: header.bottom
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        Image {
            objectName: "aboutLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            source: "images/veyrun_logo.png"
            fillMode: Image.PreserveAspectFit
        }

        Text {
            objectName: "versionLine"
            Layout.alignment: Qt.AlignHCenter
            text: S.aboutPageCurrent + ": " + (page.about ? page.about.version : "")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }

        Text {
            objectName: "buildNumberLine"
            Layout.alignment: Qt.AlignHCenter
            text: S.aboutPageCurrentBuildNumber + ": " + (page.about ? page.about.buildNumber : "")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }
    }
}
