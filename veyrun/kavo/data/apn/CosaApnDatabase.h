#pragma once

#include <memory>

#include "kavo/rtk/core/status/ApnDatabase.h"

namespace kavo {

// The packaged operator database behind the receiver's APN check: loading starts when this
// is made, and a failed load is tried again at the next question. UI thread only.
class CosaApnDatabase final : public ApnDatabase {
 public:
  CosaApnDatabase();
  ~CosaApnDatabase() override;
  CosaApnDatabase(const CosaApnDatabase&) = delete;
  CosaApnDatabase& operator=(const CosaApnDatabase&) = delete;

  QCoro::Task<veyrun::Result<std::optional<QList<cosa::CosaItem>>, ApnDatabaseError>> getCosaList(
      QString mcc, QString mnc) override;

 private:
  struct State;
  std::shared_ptr<State> state;
};

}  // namespace kavo
