#pragma once

#include <QLoggingCategory>

namespace kavo {

// The receiver protocol's debug console ("output command :", "tryDecode:", ...). Debug lines
// are off unless the category is switched on; they never reach the log ring.
Q_DECLARE_LOGGING_CATEGORY(rtkConsole)

}  // namespace kavo
