#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "widgets/dialog/PrivacyRunModel.h"

namespace veyrun {

class Global;

// What the consent window does outside itself.
struct AgreePolicyActions {
  // Runs after the consent is stored, before the window closes.
  std::function<void()> onAgreed{};
  // Opens a named route with its arguments over the window.
  std::function<void(const QString& route, const QVariantMap& arguments)> pushNamed{};
  // Ends the process with an exit code; by default the event loop's exit, which
  // the window's close protection does not hold.
  std::function<void(int code)> exitApp{};
};

// The consent window that lies over the shell until the user agrees to the user
// and privacy agreements. Texts are fixed when it is made; every one is plain
// text. UI thread only.
class AgreePolicyController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the shell")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString summary READ summary CONSTANT)
  Q_PROPERTY(PrivacyRunModel* runs READ runs CONSTANT)
  Q_PROPERTY(QString agreeText READ agreeText CONSTANT)
  Q_PROPERTY(QString disagreeText READ disagreeText CONSTANT)
  Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)

 public:
  AgreePolicyController(Global& global, AgreePolicyActions actions, QObject* parent = nullptr);

  [[nodiscard]] QString title() const { return titleText; }
  [[nodiscard]] QString summary() const { return summaryText; }
  [[nodiscard]] PrivacyRunModel* runs() { return &runModel; }
  [[nodiscard]] QString agreeText() const { return agreeLabel; }
  [[nodiscard]] QString disagreeText() const { return disagreeLabel; }
  [[nodiscard]] bool isOpen() const { return state != State::agreed; }

  // Stores the consent, runs onAgreed, then closes the window.
  Q_INVOKABLE void agree();
  // Stores the refusal and ends the app with code 0; the window stays up meanwhile.
  Q_INVOKABLE void disagree();
  // A tapped link run: opens "/showWebView" on the agreement it names.
  Q_INVOKABLE void openLink(const QString& key);

 Q_SIGNALS:
  void isOpenChanged();

 private:
  enum class State { open, agreed, leaving };

  // The consent must be on disk before anything depends on it.
  void store(bool agreed);

  Global& global;
  AgreePolicyActions actions;
  QString titleText;
  QString summaryText;
  QString agreeLabel;
  QString disagreeLabel;
  PrivacyRunModel runModel;
  State state = State::open;
};

}  // namespace veyrun
