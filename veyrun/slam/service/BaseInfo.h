#pragma once

namespace veyrun {

// Base of the records decoders make from scanner sentences.
class BaseInfo {
 public:
  virtual ~BaseInfo() = default;

 protected:
  BaseInfo() = default;
  BaseInfo(const BaseInfo&) = default;
  BaseInfo& operator=(const BaseInfo&) = default;
};

}  // namespace veyrun
