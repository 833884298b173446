#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace veyrun::test {

// A JSON object from its text, as Qt's reader hands it to the records.
inline QJsonObject jsonObject(const char* text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
  return document.object();
}

}  // namespace veyrun::test
