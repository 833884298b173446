/*
 * Turns each output call into one complete text, masks it in write unless it came through
 * printUnmasked, and passes the UTF-8 bytes to writeBytes, which alone touches the streams.
 */
#include "tool/logger/Console.h"

#include <QDateTime>

namespace streamhop {

Console::Console(std::shared_ptr<const SecretMask> mask, std::FILE* out, std::FILE* err)
    : mask(std::move(mask)), out(out), err(err) {}

void Console::print(const QStringList& parts) {
  write(out, parts.join(' ') + '\n');
}

void Console::printUnmasked(const QString& line) {
  writeBytes(out, (line + '\n').toUtf8());
}

void Console::printError(const QString& text) {
  const QString prefix =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss "));
  write(err, prefix + text + '\n');
}

void Console::writeError(const QString& text) {
  write(err, text);
}

// With a null mask the text goes out unchanged.
void Console::write(std::FILE* stream, const QString& text) {
  writeBytes(stream, (mask ? mask->apply(text) : text).toUtf8());
}

void Console::writeBytes(std::FILE* stream, const QByteArray& bytes) {
  // One lock covers both streams and the flush, so lines from several threads cannot mix.
  std::lock_guard lock(mutex);
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace streamhop
