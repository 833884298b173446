.pragma library

// The RTK module's palette, shared by its screens and the rows other screens borrow.
var dark = "#0E072B"
var background = "#F4FCFF"
var inputBackground = "#F0F2F8"
var primary = "#3F67FF"
var primaryDisabled = "#C9D8FF"
var textSecondary = "#666666"
var textHint = "#999999"
var textPrimary = "#333333"
var barBackground = "#3E3F6E"
var highlight = "#09FFDD"
var positive = "#4CAF50"
