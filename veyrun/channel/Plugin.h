#pragma once

namespace veyrun {

// The base of every plug-in object a registrar owns.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

}  // namespace veyrun
