import QtQuick
import QtQuick.Layouts
import "../ThemeColor.js" as ThemeColor
import widgets

// A rounded box 44 units high that fills its row, holding one child.
Rectangle {
    Layout.fillWidth: true
    Layout.preferredHeight: 44 * UiDimens.w
    radius: 6 * UiDimens.w
    color: ThemeColor.inputBackground
}
