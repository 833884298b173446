#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

// What the change-log dialog shows: its title and the release's text. Its dialog owns it.
class ChangeLogText final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made with its dialog")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString content READ content CONSTANT)

 public:
  ChangeLogText(QString title, QString content, QObject* parent = nullptr)
      : QObject(parent), titleText(std::move(title)), contentText(std::move(content)) {}

  [[nodiscard]] QString title() const { return titleText; }
  [[nodiscard]] QString content() const { return contentText; }

 private:
  QString titleText;
  QString contentText;
};

}  // namespace veyrun
