// The upload's reading of an answer's head on any bytes: a complete head has a three-digit
// status and ends inside what arrived, its values hold no control character but a tab, and a
// prefix of the bytes never reads as more complete. The account answering its challenge goes
// out as one header value: no line break, whatever the challenge holds.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "FuzzCheck.h"
#include "common/webdav/AnswerHead.h"
#include "common/webdav/DigestAccount.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::AnswerHeadRead;
  using veyrun::fuzz::check;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const AnswerHeadRead read = veyrun::readAnswerHead(bytes);
  if (read.state == AnswerHeadRead::State::complete) {
    check(read.head.status >= 100 && read.head.status <= 999);
    check(read.head.length > 0 && read.head.length <= bytes.size());
    check(read.head.length <= veyrun::maxAnswerHeadBytes);
    for (const auto& [name, value] : read.head.fields) {
      check(!name.isEmpty() && name == name.toLower());
      for (const char c : value) {
        check((static_cast<unsigned char>(c) >= ' ' || c == '\t') && c != '\x7f');
      }
    }
    (void)read.head.asksOnlyBasic();
    veyrun::DirectAccount account(QStringLiteral("quibex"), QStringLiteral("p\"w"));
    if (account.learn(read.head)) {
      const auto authorization = account.authorization("PROPFIND", "/a%20b/");
      check(authorization.has_value());
      for (const char c : *authorization) check(c != '\r' && c != '\n' && c != '\0');
    }
    // The head alone reads the same.
    const AnswerHeadRead alone = veyrun::readAnswerHead(bytes.left(read.head.length));
    check(alone.state == AnswerHeadRead::State::complete && alone.head.status == read.head.status &&
          alone.head.length == read.head.length);
  }
  if (bytes.size() > 1) {
    const AnswerHeadRead shorter = veyrun::readAnswerHead(bytes.chopped(1));
    if (read.state == AnswerHeadRead::State::incomplete) {
      check(shorter.state == AnswerHeadRead::State::incomplete);
    }
  }
  return 0;
}
