#pragma once

#include <type_traits>
#include <typeinfo>

#include <QObject>
#include <QString>

namespace kavo {

namespace logwrite {
// Class names without their namespaces, as the record tag shows them.
[[nodiscard]] QString className(const QMetaObject& meta);
[[nodiscard]] QString className(const std::type_info& type);
void writeRtkLog(const QString& className, const QString& message, const QString& tag);
}  // namespace logwrite

// Writes message to the ring "rtk" with the record tag "<class of self>:<tag>"
// (nothing after the colon without a tag). The class is the dynamic one for
// QObjects and polymorphic types. Returns once the line is written.
template <class T>
void writeRtkLog(const T& self, const QString& message, const QString& tag = QString()) {
  if constexpr (std::is_base_of_v<QObject, T>) {
    logwrite::writeRtkLog(logwrite::className(*self.metaObject()), message, tag);
  } else {
    logwrite::writeRtkLog(logwrite::className(typeid(self)), message, tag);
  }
}

}  // namespace kavo
