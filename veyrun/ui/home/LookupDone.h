#pragma once

#include <QObject>

namespace veyrun {

// Tells a waiting task that an answer it waits for has come; `finished` covers an answer that
// came before the wait began.
class LookupDone final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  bool finished = false;

 signals:
  void ended();
};

}  // namespace veyrun
