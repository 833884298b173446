#pragma once

#include <cstdint>
#include <optional>

#include <QPointer>
#include <QString>

namespace veyrun {

class ToastService;

// One user's hold of the busy overlay. It ends when the value goes, when it is released, or when
// the owner it was taken for is destroyed: a request whose page has gone leaves no overlay over
// the page below, however long its answer takes. Movable, not copyable.
class BusyHold {
 public:
  BusyHold() = default;
  ~BusyHold();
  BusyHold(BusyHold&& other) noexcept;
  BusyHold& operator=(BusyHold&& other) noexcept;
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

  // Shows another text or progress while the hold lasts; `progress` is clamped into 0..1.
  void update(const QString& text, std::optional<double> progress = std::nullopt);
  void release();
  [[nodiscard]] bool held() const;

 private:
  friend class ToastService;
  BusyHold(ToastService& service, std::uint64_t id);

  QPointer<ToastService> service;
  std::uint64_t id = 0;
};

}  // namespace veyrun
