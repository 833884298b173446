/*
 * Cuts text runs into small pieces and serves them to QML as a flat list model. The constructor
 * tokenizes all runs once, in order, and data() only reads the result. Each run is cut first at
 * Qt's line-break opportunities and then at newlines, which become pieces of their own without
 * text.
 */
#include "widgets/dialog/PrivacyTokenModel.h"

#include <QTextBoundaryFinder>

namespace veyrun {
namespace {

// A Text item drops the width of trailing spaces, which a Flow needs to keep
// words apart.
QString keepTrailingSpaces(QString piece) {
  for (qsizetype i = piece.size() - 1; i >= 0 && piece.at(i) == u' '; --i) {
    piece[i] = QChar(0x00A0);
  }
  return piece;
}

// Every piece of a link carries the whole run's text as its key, so a link cut into several pieces
// can still be recognised as one.
void appendPieces(const PrivacyRun& run, std::vector<PrivacyTokenModel::Token>& out) {
  const QString key = run.isLink ? run.text : QString();
  const auto addText = [&](const QString& piece) {
    if (!piece.isEmpty()) out.push_back({keepTrailingSpaces(piece), run.isLink, key, false});
  };
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, run.text);
  qsizetype start = 0;
  const auto addSegment = [&](const QString& segment) {
    // A line break may sit at either end of a segment; every one becomes a break piece.
    const QStringList lines = segment.split(u'\n');
    // A break goes before each line but the first: "a\n" splits into "a" and "", giving the piece
    // "a" and a break, while addText() drops the empty rest.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) out.push_back({{}, false, {}, true});
      addText(lines[i]);
    }
  };
  // Each segment ends at a boundary and keeps its trailing space: "Hi you" gives "Hi " and "you".
  while (finder.toNextBoundary() >= 0) {
    const qsizetype end = finder.position();
    addSegment(run.text.mid(start, end - start));
    start = end;
  }
  addSegment(run.text.mid(start));
}

}  // namespace

PrivacyTokenModel::PrivacyTokenModel(const std::vector<PrivacyRun>& runs, QObject* parent)
    : QAbstractListModel(parent), items(tokenize(runs)) {}

std::vector<PrivacyTokenModel::Token> PrivacyTokenModel::tokenize(
    const std::vector<PrivacyRun>& runs) {
  std::vector<Token> tokens;
  for (const PrivacyRun& run : runs) appendPieces(run, tokens);
  return tokens;
}

int PrivacyTokenModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items.size());
}

QVariant PrivacyTokenModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Token& token = items[static_cast<std::size_t>(index.row())];
  switch (role) {
    case TextRole:
      return token.text;
    case IsLinkRole:
      return token.isLink;
    case KeyRole:
      return token.key;
    case IsBreakRole:
      return token.isBreak;
    default:
      return {};
  }
}

QHash<int, QByteArray> PrivacyTokenModel::roleNames() const {
  return {{TextRole, "piece"}, {IsLinkRole, "isLink"}, {KeyRole, "key"}, {IsBreakRole, "isBreak"}};
}

}  // namespace veyrun
