#pragma once

#include <span>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "slam/models/SlamDeviceStatus.h"

namespace veyrun {

// One row of a module's bit table: the flag is true when the bit under `mask` is 1. `key`
// and `english` name its catalogue text; a flag without a text has neither.
struct StatusFlag {
  const char* name;
  quint64 mask;
  const char* key;
  const char* english;
};

// One second-generation module's status code: a bit field with named flags and their texts.
// Bits that no table names are ignored.
class SlamStatusCode {
 public:
  using TextMap = QHash<QString, QString>;

  explicit SlamStatusCode(quint64 code) : codeBits(code) {}
  virtual ~SlamStatusCode() = default;

  [[nodiscard]] quint64 code() const { return codeBits; }
  // The module's flags in table order.
  [[nodiscard]] virtual FlagMap toMap() const = 0;
  // Flag name to its text in the current language, built anew at each call.
  [[nodiscard]] virtual TextMap toMapError() const = 0;
  // The non-empty texts of the flags that are set, in table order.
  [[nodiscard]] QStringList errors() const;

 protected:
  SlamStatusCode(const SlamStatusCode&) = default;
  SlamStatusCode& operator=(const SlamStatusCode&) = default;

  [[nodiscard]] bool bit(quint64 mask) const { return (codeBits & mask) != 0; }
  [[nodiscard]] FlagMap flagsOf(std::span<const StatusFlag> table) const;
  [[nodiscard]] static TextMap textsOf(std::span<const StatusFlag> table);

 private:
  quint64 codeBits;
};

}  // namespace veyrun
