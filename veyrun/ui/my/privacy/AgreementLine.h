#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

class Navigator;

// The texts and links of the agreement line (`Agreement.qml`): the lead text and the two
// agreement links, separated as the app's language writes lists. It holds no tick: the
// screen that shows the line keeps it. UI thread only.
class AgreementLine : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made once by AccountPages")
  Q_PROPERTY(QString leadText READ leadText CONSTANT)
  Q_PROPERTY(QString userAgreementText READ userAgreementText CONSTANT)
  Q_PROPERTY(QString privacyAgreementText READ privacyAgreementText CONSTANT)
  Q_PROPERTY(bool leadSpaced READ leadSpaced CONSTANT)

 public:
  // isZh: whether the app's language is Chinese (zh, zh_CN), read when the texts are.
  AgreementLine(Navigator& navigator, std::function<bool()> isZh, QObject* parent = nullptr);

  [[nodiscard]] QString leadText() const;
  // "《User Agreement》" followed by the separator.
  [[nodiscard]] QString userAgreementText() const;
  [[nodiscard]] QString privacyAgreementText() const;
  // Whether a blank parts the lead text from the first link: every language but Chinese,
  // which writes them together.
  [[nodiscard]] bool leadSpaced() const;

  Q_INVOKABLE void openUserAgreement();
  Q_INVOKABLE void openPrivacyAgreement();

  // Pushes the web page screen with {"url", "title"}.
  static void openDocument(Navigator& navigator, const QString& url, const QString& title);

 private:
  Navigator& navigator;
  std::function<bool()> isZh;
};

}  // namespace veyrun
