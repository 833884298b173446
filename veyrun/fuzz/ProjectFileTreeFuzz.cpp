// A project's file tree on any text, as a record's stored fileList or a cloud answer's
// file_list arrives: a tree that reads is read entry by entry at any depth, and each entry
// comes back unchanged from both of its map forms.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include "FuzzCheck.h"
#include "QuietMessages.h"
#include "model/project/ProjectFile.h"

namespace {

void checkTree(const QJsonArray& tree) {
  using veyrun::fuzz::check;
  for (const QJsonValue& value : tree) {
    const auto file = veyrun::ProjectFile::fromJson(value.toObject());
    check(file.has_value());
    check(veyrun::ProjectFile::fromJson(file->toMap()) == *file);
    check(veyrun::ProjectFile::fromJson(file->toRequestMap()) == *file);
    if (file->fileList) checkTree(*file->fileList);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  veyrun::fuzz::quietMessages();
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const QJsonDocument document = QJsonDocument::fromJson(text);
  if (document.isObject()) {
    (void)veyrun::ProjectFile::fromJson(document.object());
  } else if (document.isArray() && veyrun::ProjectFile::isTree(document.array())) {
    checkTree(document.array());
  }
  return 0;
}
