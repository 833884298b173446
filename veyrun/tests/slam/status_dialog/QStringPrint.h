/*
 * Prints a QString in quotes and a QStringList as [a|b]; googletest finds both overloads through
 * Qt's namespace.
 */
#pragma once

#include <ostream>

#include <QString>
#include <QStringList>

// Failure messages print texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE
