#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "app/IntPreference.h"
#include "common/webdav/DavError.h"
#include "common/webdav/DavProgress.h"
#include "common/webdav/DigestAccount.h"
#include "common/webdav/FileInfo.h"

class QFile;
class QIODevice;
class QNetworkReply;

namespace veyrun {

struct DavSettings {
  // What one listing may make the app hold.
  static constexpr IntPreference maxAnswerPreference{"WebDav.maxAnswerBytes", 16 << 20, 64 << 10,
                                                     1 << 30};

  // A transfer that moves no byte for this long fails with a network error.
  std::chrono::milliseconds transferTimeout{30000};
  // An answer kept in memory (a listing, a text file, an error page) that grows beyond this
  // fails with DavErrorKind::tooLarge; a download to a file is not bounded by it.
  qint64 maxAnswerBytes = maxAnswerPreference.defaultValue;
  // Asked with every request's URL before it is sent; false fails the
  // request without sending it (tests keep all traffic on loopback).
  std::function<bool(const QUrl&)> allowRequest;
};

// A WebDAV client of a scanner's file service: one base URL and one account.
// Paths are relative to the base URL; each segment is percent-encoded, so a
// name reaches the server as it is. Redirects are never followed, and the
// account goes only to the base URL's host and port (Basic or Digest, as the
// server asks, without retrying a refused account). Several requests may be
// outstanding; nothing is kept between them. UI thread only.
class DClient : public QObject {
  Q_OBJECT

 public:
  DClient(const QString& url, QString username, QString password, DavSettings settings = {},
          QObject* parent = nullptr);

  [[nodiscard]] const QUrl& baseUrl() const { return base; }
  [[nodiscard]] const QString& username() const { return user; }

  // The folder's direct entries in the server's order (PROPFIND, depth 1); a listing
  // larger than maxAnswerBytes fails.
  [[nodiscard]] QCoro::Task<DavResult<std::vector<FileInfo>>> ls(QString path);
  // Stores the remote file at localPath through a temporary file beside it, as it
  // arrives, so a failed transfer leaves the old file or nothing.
  // A file larger than maxBytes, when given, fails with DavErrorKind::tooLarge and leaves
  // localPath as it was.
  [[nodiscard]] QCoro::Task<DavResult<void>> download(QString remotePath, QString localPath,
                                                      DavProgress onProgress = {},
                                                      std::optional<qint64> maxBytes = {});
  // The remote file decoded as UTF-8; fails when it is not UTF-8 or larger than
  // maxAnswerBytes.
  [[nodiscard]] QCoro::Task<DavResult<QString>> downloadToBinaryString(QString path);
  // Writes the bytes as the remote file, making missing parent folders first.
  [[nodiscard]] QCoro::Task<DavResult<void>> upload(QByteArray bytes, QString path);
  [[nodiscard]] QCoro::Task<DavResult<void>> uploadFile(QString localPath, QString remotePath,
                                                        DavProgress onProgress = {});
  // Makes "/OTA/"; an existing folder (405) is success.
  [[nodiscard]] QCoro::Task<DavResult<void>> mkdir();
  // Deletes the file or folder with its content; a missing path (404) is success.
  [[nodiscard]] QCoro::Task<DavResult<void>> remove(QString path);
  // Moves without replacing an existing target.
  [[nodiscard]] QCoro::Task<DavResult<void>> rename(QString from, QString to);
  // Moves onto the target in one request, replacing a file there: no moment without one.
  [[nodiscard]] QCoro::Task<DavResult<void>> replace(QString from, QString to);

  // The bare client's names for the same operations.
  [[nodiscard]] QCoro::Task<DavResult<void>> write(QString path, QByteArray bytes) {
    return upload(std::move(bytes), std::move(path));
  }
  [[nodiscard]] QCoro::Task<DavResult<std::vector<FileInfo>>> readDir(QString path) {
    return ls(std::move(path));
  }

  // The full URL of a path, each segment percent-encoded.
  [[nodiscard]] QUrl urlFor(const QString& path) const;

 private:
  struct Answer {
    int status = 0;
    QByteArray body;
  };
  struct Request {
    QByteArray verb{};
    QString path{};
    std::vector<std::pair<QByteArray, QByteArray>> headers{};
    QByteArray body{};
    QIODevice* bodyDevice = nullptr;
    DavProgress uploadProgress{};
    DavProgress downloadProgress{};
    QIODevice* sink = nullptr;             // receives a 200 answer's body as it arrives
    std::optional<qint64> maxSinkBytes{};  // what the sink may receive at most

    // Made outside coroutines: GCC 12 rejects string literals in aggregates
    // initialised inside a coroutine body.
    static Request of(const char* verb, QString path);
  };

  [[nodiscard]] QCoro::Task<DavResult<void>> move(QString from, QString to, bool overwrite);

  // Where one answer's body goes as it arrives: to the sink for the status a download
  // waits for, nowhere for another answer to a download, else into memory up to the limit.
  struct AnswerBody {
    QIODevice* sink = nullptr;
    qint64 maxInMemory = 0;
    std::optional<qint64> maxToSink{};
    bool toSink = false;
    qint64 sunk = 0;
    QByteArray inMemory{};
    bool tooLarge = false;
    bool sinkFailed = false;
    bool unwanted = false;  // an answer to a download with another status than 200

    // Picks the body's way once the status is known; false when the body is not to be read.
    bool route(const QNetworkReply& reply);
    // False when the chunk cannot be kept: over the limit, or the sink failed.
    bool take(QByteArrayView chunk);
    // take() for what the reply holds now.
    bool takeFrom(QIODevice& reply);
    QByteArray buffer{};  // what a download's chunks pass through on their way to the sink
    // Once true, nothing more of the body is kept.
    [[nodiscard]] bool isStopped() const { return tooLarge || sinkFailed || unwanted; }
  };

  [[nodiscard]] static Request propfind(const QString& folder);
  // A request by the network manager: only for a server that is not plain HTTP.
  [[nodiscard]] QCoro::Task<DavResult<Answer>> send(Request request);
  // Every request goes here. Over plain HTTP it goes over a connection of our own, with the
  // account the server asks for (Basic or Digest): an answer kept in memory (a listing, a text
  // file, an error page) is counted as its bytes arrive and refused at its cap before more is
  // read, and a download reads no faster than its file takes it. The manager's thread reads a
  // chunked answer whole before it hands any of it on, and its cap is only a queued abort.
  [[nodiscard]] QCoro::Task<DavResult<Answer>> receive(Request request);
  [[nodiscard]] QCoro::Task<DavResult<void>> expect(Request request, std::vector<int> accepted);
  [[nodiscard]] QCoro::Task<DavResult<void>> checkServer(QString path);
  [[nodiscard]] QCoro::Task<DavResult<void>> makeParents(QString path);
  [[nodiscard]] QCoro::Task<DavResult<QByteArray>> get(QString path);
  // Why a request to url must not be sent, if it must not.
  [[nodiscard]] std::optional<Error<DavError>> refusal(const QUrl& url, const QString& path) const;
  void answerChallenge(QNetworkReply* reply, class QAuthenticator* authenticator);
  [[nodiscard]] bool isOwnServer(const QUrl& url) const;

  QUrl base;
  QString user;
  QString password;
  DavSettings settings;
  QNetworkAccessManager manager;
  // What the server asked for on connections of our own, sent with the next such requests.
  DirectAccount account;
};

}  // namespace veyrun
