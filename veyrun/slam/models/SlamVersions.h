#pragma once

namespace veyrun {

// Any firmware version record of a scanner.
class SlamVersions {
 public:
  virtual ~SlamVersions() = default;

 protected:
  SlamVersions() = default;
  SlamVersions(const SlamVersions&) = default;
  SlamVersions& operator=(const SlamVersions&) = default;
};

}  // namespace veyrun
