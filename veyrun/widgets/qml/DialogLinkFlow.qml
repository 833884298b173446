import QtQuick
import widgets as Widgets

// The links' row of the standard dialog's body, which hands its links the dialog.
Flow {
    property Widgets.BaseDialog dialog
}
