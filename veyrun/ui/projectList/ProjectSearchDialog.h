#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

// The keyword dialog of the project list: one field, refused while empty.
class ProjectSearchDialog : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the project list")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString line READ line CONSTANT)
  Q_PROPERTY(QString keyword READ keyword NOTIFY stateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

 public:
  ProjectSearchDialog(QString keyword, std::function<void(QString)> onSearch,
                      QObject* parent = nullptr);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString line() const;
  [[nodiscard]] QString keyword() const { return state.keyword; }
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] QString cancelText() const;
  [[nodiscard]] QString confirmText() const;

  Q_INVOKABLE void setKeyword(const QString& keyword);
  // Refused while the keyword is empty; a keyword of blanks is searched as typed.
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void cancel() { emit closeRequested(); }

 signals:
  void stateChanged();
  void closeRequested();

 private:
  struct State {
    QString keyword;
    // The empty-keyword error shows only once the operator typed or confirmed.
    bool edited = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  State state;
  std::function<void(QString)> onSearch;
};

}  // namespace veyrun
