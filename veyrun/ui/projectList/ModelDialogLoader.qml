import QtQuick

// Shows `file` over the page while the dialog's model is there, built with the model as
// `modelName`. The model is handed over once, at creation, so its going never reaches the
// dialog's bindings. The user holds the model in a typed property and calls show() with it
// when it changes and once complete.
Loader {
    id: loader

    property url file
    property string modelName: "dialog"

    anchors.fill: parent

    function show(model: QtObject) {
        if (!model) {
            source = ""
            return
        }
        const properties = {}
        properties[modelName] = model
        setSource(file, properties)
        const shown = item as Item
        if (shown) shown.forceActiveFocus()
    }
}
