import QtQuick

// A text that carries the product's name. Every edition of this app shows it as given, never
// as markup; its style is the Text's own font and colour.
Text {
    textFormat: Text.PlainText
}
