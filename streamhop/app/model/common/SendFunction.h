#pragma once

#include <functional>

#include <QByteArray>

#include "app/model/common/Result.h"

namespace streamhop {

// Sends one message on the scanner link's current data channel.
using SendFunction = std::function<Result<void>(const QByteArray& message)>;

}  // namespace streamhop
