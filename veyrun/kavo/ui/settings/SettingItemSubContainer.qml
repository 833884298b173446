import QtQuick
import QtQuick.Layouts
import "../ThemeColor.js" as ThemeColor

// A rounded box 44 units high that fills its row, holding one child.
Rectangle {
    Layout.fillWidth: true
    Layout.preferredHeight: 44 * uiDimens.w
    radius: 6 * uiDimens.w
    color: ThemeColor.inputBackground
}
