/*
 * Talks WebDAV to one server: lists folders, transfers files both ways, and makes, moves and
 * deletes entries. The public coroutines build a Request and give it to expect, which checks the
 * status against an accepted list, or to receive when they need the answer itself. receive picks
 * the road: plain http goes through sendDirect on a connection of its own, other schemes through
 * send and the network manager. Both roads ask refusal before anything goes out and report trouble
 * as a DavError. What a 401 taught about the account is kept in `account` and used by later direct
 * requests.
 */
#include "common/webdav/DClient.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <qcoro/qcorosignal.h>

#include "common/webdav/DigestAccount.h"
#include "common/webdav/DirectRequest.h"
#include "common/webdav/MultistatusParser.h"

namespace veyrun {
namespace {

const QByteArray propfindBody = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
    "<d:displayname/><d:resourcetype/><d:getcontentlength/>"
    "<d:getcontenttype/><d:getetag/><d:getlastmodified/>"
    "</d:prop></d:propfind>");

constexpr char authTriedProperty[] = "veyrunDavAuthTried";
// What a reply holds before the network thread waits for it to be read.
constexpr qint64 readChunkBytes = 1 << 20;

// Accepted statuses, named outside the coroutines (GCC 12 rejects braced
// lists in a coroutine body).
const std::vector<int> okOnly{200};
// MKCOL answers 405 when the path already exists, so making a folder twice succeeds.
const std::vector<int> folderMade{201, 405};
const std::vector<int> written{200, 201, 204};
// 404 counts as success: what is already gone needs no deleting, and a removal can be repeated.
const std::vector<int> deleted{200, 204, 404};
const std::vector<int> moved{201, 204, 207};

QByteArray header(const char* text) {
  return QByteArray(text);
}

// Gives "a/b" and "/a/b/" the same form, "/a/b/". An empty path becomes "/".
QString folderPath(const QString& path) {
  QString folder = path;
  if (!folder.startsWith('/')) folder.prepend('/');
  if (!folder.endsWith('/')) folder.append('/');
  return folder;
}

// "/a/", "/a/b/" for "a/b/c".
QStringList parentFolders(const QString& path) {
  const QStringList segments = path.split('/', Qt::SkipEmptyParts);
  QStringList parents;
  QString parent = QStringLiteral("/");
  // Stops before the last segment, which is the entry itself: three segments give two parents. An
  // empty path gives none, and a trailing slash adds no segment.
  for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
    parent += segments[i] + '/';
    parents.append(parent);
  }
  return parents;
}

// Connection, proxy and protocol failures: no usable answer, whatever status came.
bool isTransportFailure(QNetworkReply::NetworkError error) {
  // Qt numbers network errors from 1, proxy errors from 101 and protocol errors from 301. Content
  // errors (201 and up) and server errors (401 and up) stand for a real HTTP answer, so a 404,
  // which Qt reports as 203, passes through for the caller to judge by its status.
  const int code = int(error);
  return (code >= 1 && code < 200) || (code >= 301 && code < 400);
}

template <class T = void>
tl::unexpected<Error<DavError>> responseError(int status, const QString& what) {
  return failure(DavError{DavErrorKind::response, status},
                 QStringLiteral("%1 answered %2").arg(what).arg(status));
}

DirectRequest::Outgoing directRequest(const char* verb, QUrl url,
                                      std::chrono::milliseconds timeout) {
  DirectRequest::Outgoing outgoing;
  outgoing.url = std::move(url);
  outgoing.verb = QByteArray(verb);
  outgoing.transferTimeout = timeout;
  return outgoing;
}

// One request over a connection of its own, with the account the server asked for: none
// until a server refuses a request, then Basic or Digest (Digest whenever offered), learnt for
// the next requests as the network manager learns it. A refused account is not sent again,
// unless Digest only asks for a fresh nonce. A body is read again from its start when the
// request is resent.
QCoro::Task<DavResult<DirectAnswer>> sendDirect(DirectRequest::Outgoing outgoing,
                                                DirectAccount& account) {
  const QByteArray target = DirectRequest::targetOf(outgoing.url);
  const bool preemptive = account.knows();
  // A copy, because the send consumes it and `outgoing` is still needed for a second try. The body
  // is only pointed to, so both copies read the same device.
  DirectRequest::Outgoing first = outgoing;
  if (auto authorization = account.authorization(outgoing.verb, target)) {
    first.headers.emplace_back(header("Authorization"), *authorization);
  }
  auto answer = co_await DirectRequest::send(std::move(first));
  if (!answer || answer->status != 401) co_return answer;
  const auto challenge = DigestChallenge::of(*answer);
  // `preemptive` was taken before the send. When it is true, the account went along and this 401
  // rejects it, unless the challenge is stale. When it is false, the 401 is the server's first
  // question and goes on to learn.
  if (preemptive && !(challenge && challenge->isStale())) {
    // Refused: the next request starts without an account again.
    account.forget();
    co_return answer;
  }
  // A scheme this client does not speak: the refusal stands.
  if (!account.learn(*answer)) co_return answer;
  // The first try may have read the body up to its end. Without the rewind the second request
  // would announce bodySize bytes and have fewer to send.
  if (outgoing.body && !outgoing.body->seek(0)) {
    co_return failure(
        DavError{DavErrorKind::file, 0},
        QStringLiteral("cannot read the file again: ") + outgoing.body->errorString());
  }
  outgoing.headers.emplace_back(header("Authorization"),
                                account.authorization(outgoing.verb, target).value());
  auto again = co_await DirectRequest::send(std::move(outgoing));
  // Only one retry is made. Forgetting the account here lets the next request begin with a fresh
  // challenge instead of the rejected answer.
  if (again && again->status == 401) account.forget();
  co_return again;
}

}  // namespace

// The base address gets a closing slash here, and urlFor relies on it when it cuts one character
// off. `this->password` names the member; the bare name would be the parameter, which has already
// been moved from.
DClient::DClient(const QString& url, QString username, QString password, DavSettings settings,
                 QObject* parent)
    : QObject(parent),
      base(url.endsWith('/') ? url : url + '/'),
      user(std::move(username)),
      password(std::move(password)),
      settings(std::move(settings)),
      account(user, this->password) {
  // A manager per client: its credential cache then never mixes two accounts.
  manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  connect(&manager, &QNetworkAccessManager::authenticationRequired, this,
          &DClient::answerChallenge);
}

bool DClient::isOwnServer(const QUrl& url) const {
  return url.scheme() == base.scheme() && url.host() == base.host() &&
         url.port(80) == base.port(80);
}

void DClient::answerChallenge(QNetworkReply* reply, QAuthenticator* authenticator) {
  // One answer per request: a refused account ends as 401, never as a loop.
  if (!isOwnServer(reply->url()) || reply->property(authTriedProperty).toBool()) return;
  // Qt asks again when the credentials are rejected. The mark makes the second call leave the
  // authenticator untouched, and that lets the reply finish with its 401.
  reply->setProperty(authTriedProperty, true);
  authenticator->setUser(user);
  authenticator->setPassword(password);
}

QUrl DClient::urlFor(const QString& path) const {
  QByteArray encoded;
  const QStringList segments = path.split('/', Qt::SkipEmptyParts);
  for (const QString& segment : segments) {
    encoded += '/' + QUrl::toPercentEncoding(segment);
  }
  if (path.endsWith('/') || segments.isEmpty()) encoded += '/';
  QByteArray root = base.toEncoded();
  root.chop(1);
  return QUrl::fromEncoded(root + encoded, QUrl::StrictMode);
}

// Returns the error that stops a request before it is sent, or nothing when it may go. Without an
// allowRequest hook only the missing host is checked.
std::optional<Error<DavError>> DClient::refusal(const QUrl& url, const QString& path) const {
  if (base.host().isEmpty()) {
    return failure(DavError{DavErrorKind::network, 0},
                   QStringLiteral("no scanner address for %1").arg(path))
        .value();
  }
  if (settings.allowRequest && !settings.allowRequest(url)) {
    return failure(DavError{DavErrorKind::network, 0},
                   QStringLiteral("request to %1 refused").arg(url.host()))
        .value();
  }
  return std::nullopt;
}

// The road through the network manager. Signals feed `received` while the coroutine waits for the
// reply to finish. Afterwards the order of the checks matters: an abort from here also leaves an
// error on the reply, so the reasons noted in `received` must be looked at before
// isTransportFailure, or a too large answer would be reported as a network failure.
QCoro::Task<DavResult<DClient::Answer>> DClient::send(Request outgoing) {
  const QUrl url = urlFor(outgoing.path);
  if (auto refused = refusal(url, outgoing.path)) co_return tl::unexpected(std::move(*refused));
  QNetworkRequest request(url);
  request.setTransferTimeout(int(settings.transferTimeout.count()));
  // A redirect comes back as its 3xx status, which no accepted list holds, so neither body nor
  // account follows it to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // Bodies arrive as stored: no compression, so lengths and progress are real.
  request.setRawHeader("Accept-Encoding", "identity");
  for (const auto& [name, value] : outgoing.headers) request.setRawHeader(name, value);
  if (outgoing.bodyDevice) {
    // Counts from the current position: a device of 100 bytes standing at 10 announces 90.
    request.setHeader(QNetworkRequest::ContentLengthHeader,
                      outgoing.bodyDevice->size() - outgoing.bodyDevice->pos());
  }
  const QPointer<QNetworkReply> reply(
      outgoing.bodyDevice ? manager.sendCustomRequest(request, outgoing.verb, outgoing.bodyDevice)
                          : manager.sendCustomRequest(request, outgoing.verb, outgoing.body));
  // The context of the connections below: they end with this frame, even one destroyed
  // while it waits.
  QObject receiving;
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  // Backpressure: the network thread stops reading while this much waits here.
  reply->setReadBufferSize(readChunkBytes);
  if (outgoing.uploadProgress) {
    connect(reply, &QNetworkReply::uploadProgress, &receiving, outgoing.uploadProgress);
  }
  if (outgoing.downloadProgress) {
    connect(reply, &QNetworkReply::downloadProgress, &receiving, outgoing.downloadProgress);
  }
  AnswerBody received{.sink = outgoing.sink,
                      .maxInMemory = settings.maxAnswerBytes,
                      .maxToSink = outgoing.maxSinkBytes};
  // Queued: aborting finishes the reply, and this frame must not end inside its signal.
  const auto stop = [target = reply.data()] {
    QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
  };
  // The headers come before the body, so an answer that announces too many bytes is stopped before
  // its body is read.
  connect(reply, &QNetworkReply::metaDataChanged, &receiving, [&] {
    if (!received.route(*reply)) stop();
  });
  connect(reply, &QNetworkReply::readyRead, &receiving, [&] {
    if (!received.takeFrom(*reply)) stop();
  });
  // A reply that has already finished will not emit the signal again, and waiting for it would
  // never end.
  if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
  // The reply can be deleted during the wait, for instance with its manager. The QPointer is then
  // null and nothing below may touch it.
  if (!reply) co_return failure(DavError{DavErrorKind::network, 0}, QStringLiteral("closed"));
  const QString what = QString::fromLatin1(outgoing.verb) + ' ' + outgoing.path;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Picks up bytes still waiting in the reply after the last readyRead. route runs again first, as
  // the status may not have been seen before.
  if (received.route(*reply)) (void)received.takeFrom(*reply);
  // Hands back the bare status, and the caller turns it into its own error. The abort of this
  // reply is therefore not taken for a network failure.
  if (received.unwanted) co_return Answer{status.toInt(), {}};
  if (received.tooLarge) {
    co_return failure(DavError{DavErrorKind::tooLarge, status.toInt()},
                      what + QStringLiteral(": the answer is larger than %1 bytes")
                                 .arg(outgoing.sink ? outgoing.maxSinkBytes.value_or(0)
                                                    : settings.maxAnswerBytes));
  }
  if (received.sinkFailed) {
    co_return failure(DavError{DavErrorKind::file, 0},
                      what + QStringLiteral(": cannot write the local file"));
  }
  if (isTransportFailure(reply->error())) {
    co_return failure(DavError{DavErrorKind::network, 0},
                      what + QStringLiteral(": ") + reply->errorString());
  }
  if (!status.isValid()) {
    co_return failure(DavError{DavErrorKind::network, 0},
                      what + QStringLiteral(": no answer: ") + reply->errorString());
  }
  co_return Answer{status.toInt(), std::move(received.inMemory)};
}

// Chooses from status and headers where the body goes; false means the transfer should stop. Until
// a status is there it decides nothing and lets the reply go on. A sink without a limit gets the
// cap -1, which switches the length check off.
bool DClient::AnswerBody::route(const QNetworkReply& reply) {
  if (isStopped()) return false;
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return true;
  // Only the answer a download waits for goes to its file. Another answer to a download
  // is not wanted whatever its body, so it is not read; any other answer stays in memory.
  toSink = sink && status.toInt() == 200;
  if (sink && !toSink) {
    unwanted = true;
    return false;
  }
  const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
  const qint64 cap = toSink ? maxToSink.value_or(-1) : maxInMemory;
  // Only a first check on the announced length: with a cap of 1000, 1001 is refused and 1000
  // passes. Without a Content-Length the bytes are counted in take.
  if (cap >= 0 && announced.isValid() && announced.toLongLong() > cap) {
    tooLarge = true;
    return false;
  }
  return true;
}

bool DClient::AnswerBody::takeFrom(QIODevice& reply) {
  if (isStopped()) return false;
  if (!toSink) return take(reply.readAll());
  // A file's chunks go through one buffer: a new megabyte for each chunk cost page faults.
  if (buffer.isEmpty()) buffer.resize(readChunkBytes);
  for (;;) {
    const qint64 read = reply.read(buffer.data(), buffer.size());
    // Zero means nothing is waiting and a negative count means the end or an error. Neither stops
    // the transfer here, because send judges the reply's error itself.
    if (read <= 0) return true;
    if (!take(QByteArrayView(buffer.constData(), read))) return false;
  }
}

bool DClient::AnswerBody::take(QByteArrayView chunk) {
  if (isStopped()) return false;
  if (chunk.isEmpty()) return true;
  if (toSink) {
    // Tested before the write, so the file never receives more than the limit. With a limit of 100
    // and 90 bytes written, a chunk of 10 is taken and one of 11 is refused.
    if (maxToSink && sunk + chunk.size() > *maxToSink) {
      tooLarge = true;
      return false;
    }
    sunk += chunk.size();
    // A short write counts as failed, since the missing bytes would leave a hole in the file.
    if (sink->write(chunk.data(), chunk.size()) == chunk.size()) return true;
    sinkFailed = true;
    return false;
  }
  if (inMemory.size() + chunk.size() > maxInMemory) {
    tooLarge = true;
    return false;
  }
  inMemory += chunk;
  return true;
}

QCoro::Task<DavResult<void>> DClient::expect(Request request, std::vector<int> accepted) {
  // Built first, because the request is moved away on the next line.
  const QString what = QString::fromLatin1(request.verb) + ' ' + request.path;
  auto answer = co_await receive(std::move(request));
  if (!answer) co_return tl::unexpected(answer.error());
  if (std::find(accepted.begin(), accepted.end(), answer->status) == accepted.end()) {
    co_return responseError(answer->status, what);
  }
  co_return DavResult<void>();
}

// get, download and both uploads run this before the transfer, so an unreachable server fails on a
// small request. On the direct road the 401 exchange also happens here, without a body, and the
// PUT or GET after it can carry the account at once.
QCoro::Task<DavResult<void>> DClient::checkServer(QString path) {
  return expect(Request::of("OPTIONS", std::move(path)), okOnly);
}
DClient::Request DClient::Request::of(const char* verb, QString path) {
  Request request;
  request.verb = QByteArray(verb);
  request.path = std::move(path);
  return request;
}

DClient::Request DClient::propfind(const QString& folder) {
  Request request = Request::of("PROPFIND", folder);
  request.body = propfindBody;
  // Depth 1 asks for the folder and its direct members, not the whole tree below it.
  request.headers = {{header("Depth"), header("1")},
                     {header("Content-Type"), header("application/xml;charset=UTF-8")},
                     {header("Accept"), header("application/xml,text/xml")},
                     {header("Accept-Charset"), header("utf-8")}};
  return request;
}

QCoro::Task<DavResult<DClient::Answer>> DClient::receive(Request request) {
  if (base.scheme() != QLatin1String("http")) co_return co_await send(std::move(request));
  const QUrl url = urlFor(request.path);
  if (auto refused = refusal(url, request.path)) co_return tl::unexpected(std::move(*refused));
  QBuffer body;
  body.setData(request.body);
  if (!body.open(QIODevice::ReadOnly)) {
    co_return failure(DavError{DavErrorKind::file, 0}, QStringLiteral("no request body"));
  }
  // `outgoing` will point at `body` or at the caller's device. Both stay alive because this frame
  // waits for sendDirect to end.
  DirectRequest::Outgoing outgoing =
      directRequest(request.verb.constData(), url, settings.transferTimeout);
  outgoing.headers = request.headers;
  outgoing.headers.emplace_back(header("Accept-Encoding"), header("identity"));
  // A device takes precedence over bytes in `body`.
  if (request.bodyDevice) {
    outgoing.body = request.bodyDevice;
    outgoing.bodySize = request.bodyDevice->size() - request.bodyDevice->pos();
    outgoing.onProgress = request.uploadProgress;
  } else if (!request.body.isEmpty()) {
    outgoing.body = &body;
    outgoing.bodySize = body.size();
  }
  // With a sink the caller's limit applies, which may be none; an answer kept in memory is held to
  // maxAnswerBytes.
  if (request.sink) {
    outgoing.sink = request.sink;
    outgoing.maxSinkBytes = request.maxSinkBytes;
    outgoing.onAnswerProgress = request.downloadProgress;
  } else {
    outgoing.maxAnswerBytes = settings.maxAnswerBytes;
  }
  auto answer = co_await sendDirect(std::move(outgoing), account);
  if (!answer) co_return tl::unexpected(answer.error());
  co_return Answer{answer->status, std::move(answer->body)};
}
QCoro::Task<DavResult<std::vector<FileInfo>>> DClient::ls(QString path) {
  // The request and the parser must get the same form of the folder, with both slashes.
  const QString folder = folderPath(path);
  auto answer = co_await receive(propfind(folder));
  if (!answer) co_return tl::unexpected(answer.error());
  if (answer->status != 207) co_return responseError(answer->status, "PROPFIND " + folder);
  co_return MultistatusParser::parse(answer->body, folder);
}

QCoro::Task<DavResult<QByteArray>> DClient::get(QString path) {
  if (auto checked = co_await checkServer(path); !checked) {
    co_return tl::unexpected(checked.error());
  }
  auto answer = co_await receive(Request::of("GET", path));
  if (!answer) co_return tl::unexpected(answer.error());
  if (answer->status != 200) co_return responseError(answer->status, "GET " + path);
  co_return answer->body;
}

QCoro::Task<DavResult<void>> DClient::download(QString remotePath, QString localPath,
                                               DavProgress onProgress,
                                               std::optional<qint64> maxBytes) {
  if (auto checked = co_await checkServer(remotePath); !checked) {
    co_return tl::unexpected(checked.error());
  }
  // Written beside the target and renamed only when the whole file arrived.
  QSaveFile file(localPath);
  if (!file.open(QIODevice::WriteOnly)) {
    co_return failure(DavError{DavErrorKind::file, 0},
                      localPath + QStringLiteral(": ") + file.errorString());
  }
  Request request = Request::of("GET", remotePath);
  request.downloadProgress = std::move(onProgress);
  request.sink = &file;
  request.maxSinkBytes = maxBytes;
  auto answer = co_await receive(std::move(request));
  if (!answer) {
    // Drops the temporary file, so an existing file at localPath stays as it was.
    file.cancelWriting();
    co_return tl::unexpected(answer.error());
  }
  if (answer->status != 200) {
    file.cancelWriting();
    co_return responseError(answer->status, "GET " + remotePath);
  }
  // Also fails when an earlier write to the file went wrong, so success is reported only after
  // this.
  if (!file.commit()) {
    co_return failure(DavError{DavErrorKind::file, 0},
                      localPath + QStringLiteral(": ") + file.errorString());
  }
  co_return DavResult<void>();
}

QCoro::Task<DavResult<QString>> DClient::downloadToBinaryString(QString path) {
  auto bytes = co_await get(path);
  if (!bytes) co_return tl::unexpected(bytes.error());
  // Stateless makes a character cut off at the end of the bytes an error; otherwise the decoder
  // would hold it back for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(*bytes);
  if (decoder.hasError()) {
    co_return failure(DavError{DavErrorKind::encoding, 200},
                      path + QStringLiteral(" is not UTF-8 text"));
  }
  co_return text;
}

// Goes from the outermost folder inwards, one request at a time, because MKCOL fails while the
// parent is missing. "a/b/c.zip" makes "/a/" and then "/a/b/"; a file in the root needs no
// request.
QCoro::Task<DavResult<void>> DClient::makeParents(QString path) {
  const QStringList parents = parentFolders(path);
  for (const QString& parent : parents) {
    if (auto made = co_await expect(Request::of("MKCOL", parent), folderMade); !made) {
      co_return made;
    }
  }
  co_return DavResult<void>();
}

QCoro::Task<DavResult<void>> DClient::upload(QByteArray bytes, QString path) {
  if (auto checked = co_await checkServer(path); !checked) co_return checked;
  if (auto made = co_await makeParents(path); !made) co_return made;
  Request put = Request::of("PUT", path);
  put.body = std::move(bytes);
  co_return co_await expect(std::move(put), written);
}

QCoro::Task<DavResult<void>> DClient::uploadFile(QString localPath, QString remotePath,
                                                 DavProgress onProgress) {
  // Opened before any request, so an unreadable local file costs no network traffic. It must stay
  // in this frame, since the request only points to it.
  QFile file(localPath);
  if (!file.open(QIODevice::ReadOnly)) {
    co_return failure(DavError{DavErrorKind::file, 0},
                      localPath + QStringLiteral(": ") + file.errorString());
  }
  if (auto checked = co_await checkServer(remotePath); !checked) co_return checked;
  if (auto made = co_await makeParents(remotePath); !made) co_return made;
  // Over plain HTTP the file goes out over a connection of our own, in large writes from this
  // thread; the manager hands a body to its own thread in small steps.
  Request put = Request::of("PUT", remotePath);
  put.bodyDevice = &file;
  put.uploadProgress = std::move(onProgress);
  co_return co_await expect(std::move(put), written);
}
QCoro::Task<DavResult<void>> DClient::mkdir() {
  return expect(Request::of("MKCOL", QStringLiteral("/OTA/")), folderMade);
}

QCoro::Task<DavResult<void>> DClient::remove(QString path) {
  return expect(Request::of("DELETE", std::move(path)), deleted);
}

// Fails when the target exists: with Overwrite F the server answers 412, which `moved` does not
// hold.
QCoro::Task<DavResult<void>> DClient::rename(QString from, QString to) {
  return move(std::move(from), std::move(to), false);
}

QCoro::Task<DavResult<void>> DClient::replace(QString from, QString to) {
  return move(std::move(from), std::move(to), true);
}

QCoro::Task<DavResult<void>> DClient::move(QString from, QString to, bool overwrite) {
  Request move = Request::of("MOVE", from);
  // The target is built by urlFor like the request's own address, so both names are encoded alike
  // and lie under the same base.
  move.headers.emplace_back(header("Destination"), urlFor(to).toEncoded());
  move.headers.emplace_back(header("Overwrite"), header(overwrite ? "T" : "F"));
  // Passed as a copy, so that the same request can be sent again after a 409.
  auto answer = co_await receive(move);
  if (!answer) co_return tl::unexpected(answer.error());
  if (answer->status == 409) {
    // The target's folder is missing: make it, then try once more.
    if (auto made = co_await makeParents(to); !made) co_return made;
    // A second 409 ends here as a response error, because expect does not retry.
    co_return co_await expect(move, moved);
  }
  if (std::find(moved.begin(), moved.end(), answer->status) == moved.end()) {
    co_return responseError(answer->status, "MOVE " + from);
  }
  co_return DavResult<void>();
}

}  // namespace veyrun
