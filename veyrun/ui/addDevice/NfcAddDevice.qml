import QtQuick
import Veyrun.L10n
import widgets

// How to add a scanner by touching it with an NFC phone; the tab has no action.
Item {
    id: nfcPage
    objectName: "nfcGuidePage"

    property bool phone: UiDimens.isPhone
    readonly property real w: UiDimens.w

    AnimatedImage {
        id: picture
        objectName: "nfcPicture"
        // Anchored, so a right-to-left language puts the picture at the right.
        anchors.left: parent.left
        anchors.leftMargin: 16 * nfcPage.w
        width: nfcPage.phone ? nfcPage.width - 32 * nfcPage.w : nfcPage.width * 0.45
        fillMode: Image.PreserveAspectFit
        source: "images/instruct_nfc.gif"
    }
    Column {
        anchors.right: parent.right
        anchors.rightMargin: nfcPage.phone ? 0 : 16 * nfcPage.w
        y: nfcPage.phone ? picture.y + picture.height + 16 * nfcPage.w : 0
        width: nfcPage.phone ? nfcPage.width
                             : nfcPage.width - picture.width - 52 * nfcPage.w
        spacing: 6 * nfcPage.w

        Text {
            textFormat: Text.PlainText
            objectName: "nfcTitle"
            width: parent.width
            horizontalAlignment: nfcPage.phone ? Text.AlignHCenter : Text.AlignLeft
            text: S.addDevicePageNfcConnect
            color: "white"
            font.pixelSize: (nfcPage.phone ? 14 : 20) * UiDimens.sp
        }
        Text {
            textFormat: Text.PlainText
            objectName: "nfcLine1"
            width: parent.width
            horizontalAlignment: nfcPage.phone ? Text.AlignHCenter : Text.AlignLeft
            text: S.addDevicePageNfcConnect1
            color: nfcPage.phone ? "white" : "grey"
            font.pixelSize: 14 * UiDimens.sp
        }
        Text {
            textFormat: Text.PlainText
            objectName: "nfcLine2"
            width: parent.width
            horizontalAlignment: nfcPage.phone ? Text.AlignHCenter : Text.AlignLeft
            text: S.addDevicePageNfcConnect2("SLAM")
            color: nfcPage.phone ? "white" : "grey"
            font.pixelSize: 14 * UiDimens.sp
        }
        Text {
            textFormat: Text.PlainText
            objectName: "nfcHint"
            width: parent.width
            horizontalAlignment: nfcPage.phone ? Text.AlignHCenter : Text.AlignLeft
            text: "*" + S.nfcSupportHint("PELLAR")
            color: nfcPage.phone ? "white" : "lightgrey"
            font.pixelSize: 14 * UiDimens.sp
        }
    }
}
