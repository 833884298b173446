#pragma once

#include <QString>

namespace veyrun {

// The two cameras of a second-generation scanner.
enum class CameraType { optical, color };

// "CameraType." followed by the value's name.
[[nodiscard]] QString cameraTypeText(CameraType type);

}  // namespace veyrun
