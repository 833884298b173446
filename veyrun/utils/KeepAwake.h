#pragma once

#include <memory>
#include <vector>

#include <QString>

namespace veyrun {

// The platform's side of keeping the display awake: asked to inhibit when the first holder
// comes and to release when the last one lets go, never twice in a row the same way.
class KeepAwakeBackend {
 public:
  virtual ~KeepAwakeBackend() = default;
  virtual void inhibit(const QString& reason) = 0;
  virtual void release() = 0;
};

class KeepAwake;

// One holder's claim on an awake display; letting go of the last claim lets the display sleep.
class KeepAwakeHold {
 public:
  KeepAwakeHold() = default;
  KeepAwakeHold(KeepAwakeHold&& other) noexcept;
  KeepAwakeHold& operator=(KeepAwakeHold&& other) noexcept;
  KeepAwakeHold(const KeepAwakeHold&) = delete;
  KeepAwakeHold& operator=(const KeepAwakeHold&) = delete;
  ~KeepAwakeHold() { reset(); }

  void reset();
  [[nodiscard]] bool isHeld() const { return owner != nullptr; }

 private:
  friend class KeepAwake;
  explicit KeepAwakeHold(std::shared_ptr<KeepAwake*> owner);
  std::shared_ptr<KeepAwake*> owner;
};

// Keeps the display awake while any holder wants it. UI thread only.
class KeepAwake {
 public:
  explicit KeepAwake(KeepAwakeBackend& backend);
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  [[nodiscard]] KeepAwakeHold hold(const QString& reason);
  [[nodiscard]] int holders() const { return count; }

 private:
  friend class KeepAwakeHold;
  void letGo();

  KeepAwakeBackend& backend;
  int count = 0;
  // Holds outliving the layer find it gone instead of dangling.
  std::shared_ptr<KeepAwake*> self = std::make_shared<KeepAwake*>(this);
};

// A backend that only writes down what it was asked, for tests of the layer's users.
class RecordingKeepAwake final : public KeepAwakeBackend {
 public:
  enum class Call { inhibit, release };
  void inhibit(const QString& /*reason*/) override { calls.push_back(Call::inhibit); }
  void release() override { calls.push_back(Call::release); }
  [[nodiscard]] bool isInhibited() const { return !calls.empty() && calls.back() == Call::inhibit; }

  std::vector<Call> calls;
};

}  // namespace veyrun
