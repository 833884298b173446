#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "widgets/dialog/PrivacyView.h"

namespace veyrun {

// The consent runs cut at their line-break opportunities, so that a QML Flow of
// plain Text items wraps them like one paragraph (Latin at spaces, CJK between
// characters). Roles: "piece", "isLink", "key" (the link run a piece belongs to)
// and "isBreak" (a forced line break). Fixed at construction.
class PrivacyTokenModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the consent's owner")

 public:
  enum Role { TextRole = Qt::UserRole + 1, IsLinkRole, KeyRole, IsBreakRole };

  struct Token {
    QString text{};
    bool isLink = false;
    QString key{};
    bool isBreak = false;
    bool operator==(const Token&) const = default;
  };

  explicit PrivacyTokenModel(const std::vector<PrivacyRun>& runs, QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
  [[nodiscard]] const std::vector<Token>& tokens() const { return items; }

  [[nodiscard]] static std::vector<Token> tokenize(const std::vector<PrivacyRun>& runs);

 private:
  std::vector<Token> items;
};

}  // namespace veyrun
