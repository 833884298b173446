import QtQuick

// Shows `file` over the page while `model` is set, built with the model as `modelName`. The
// model is handed over once, at creation, so its going never reaches the dialog's bindings.
Loader {
    id: loader

    property var model: null
    property url file
    property string modelName: "dialog"

    anchors.fill: parent
    onModelChanged: show()
    Component.onCompleted: show()

    function show() {
        if (!model) {
            source = ""
            return
        }
        const properties = {}
        properties[modelName] = model
        setSource(file, properties)
        if (item) item.forceActiveFocus()
    }
}
