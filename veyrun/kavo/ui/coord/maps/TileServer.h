#pragma once

#include <QString>
#include <QStringList>

namespace kavo {

enum class LayerType { map, mark, satellite };

// The maker's tile service: the address templates of its layers by language.
class TileServer {
 public:
  // `baseAddress` is the service's scheme and host ("https://tiles.example").
  explicit TileServer(QString baseAddress);

  [[nodiscard]] QString name() const { return QStringLiteral("orvel"); }
  [[nodiscard]] static QStringList subdomains();
  void setLocale(const QString& locale) { localeName = locale; }
  [[nodiscard]] const QString& locale() const { return localeName; }
  // The template of a layer in the present language; empty for `map`, which the service
  // has none for.
  [[nodiscard]] QString url(LayerType layer) const;

 private:
  QString base;
  QString localeName;
};

}  // namespace kavo
