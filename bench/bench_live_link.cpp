// Live data on loopback, ours beside a bare Qt reference in one run:
// - bytes per second reaching a TcpConnection listener from a QTcpServer sender, beside a
//   plain QTcpSocket reader of the same stream from the same sender;
// - base64 raw-cloud POSTs per second into the app's point-cloud server (HttpServerManager
//   with the live-data dispatch and a counting sink), beside a bare QTcpServer that reads
//   each body and answers "ok!", and beside the same bare server decoding each body from
//   base64 as the app must; same client, same payloads.
// The sender and the client run on threads of their own, as a scanner would be another
// machine. Prints ours ÷ reference (speed) from the median of the repetitions.
#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include "BenchPayloads.h"
#include "RatioLines.h"
#include "RepeatedRuns.h"
#include "RunRecorder.h"
#include "ScannerPayloads.h"
#include "SpinUntil.h"
#include "slam/helper/Base64Text.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/LiveBufferAllocator.h"
#include "slam/helper/LiveDataSink.h"
#include "slam/helper/LiveHttpDispatch.h"
#include "slam/service/LiveHttpPorts.h"
#include "slam/src/protocol/TcpConnection.h"
#include "support/TempFolders.h"

namespace {

namespace payloads = veyrun::payloads;

constexpr qint64 streamBytesPerConnection = 64LL * 1024 * 1024;
constexpr int repetitions = 5;
constexpr int peerTimeoutMs = 10000;

// Runs the event loop until done() holds; false after timeoutMs. Threads that change what
// done() reads post an empty event so the wait ends at once.
template <class Done>
bool spinUntil(Done done, int timeoutMs = 60000) {
  return veyrun::bench::spinUntil(done, timeoutMs, 50);
}

void wakeMainThread() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// ---- TCP stream ---------------------------------------------------------------------------

// Streams a fixed number of bytes (one block repeated) to every client that connects, from a
// thread of its own, keeping a few blocks queued so the reader never waits for the sender.
class StreamSender {
 public:
  StreamSender(QByteArray block, qint64 bytesPerConnection)
      : block(std::move(block)), total(bytesPerConnection) {
    context->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        context.get(),
        [this] {
          server = new QTcpServer(context.get());
          if (!server->listen(QHostAddress::LocalHost, 0)) {
            std::cerr << "sender: " << server->errorString().toStdString() << '\n';
            return;
          }
          listening = server->serverPort();
          QObject::connect(server, &QTcpServer::newConnection, server, [this] {
            while (QTcpSocket* socket = server->nextPendingConnection()) serve(socket);
          });
        },
        Qt::BlockingQueuedConnection);
  }
  ~StreamSender() {
    QMetaObject::invokeMethod(
        context.get(), [this] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  StreamSender(const StreamSender&) = delete;
  StreamSender& operator=(const StreamSender&) = delete;

  [[nodiscard]] quint16 port() const { return listening; }
  [[nodiscard]] qint64 bytesPerConnection() const { return total; }

 private:
  void serve(QTcpSocket* socket) {
    auto sent = std::make_shared<qint64>(0);
    const auto pump = [this, socket, sent] {
      while (*sent < total && socket->bytesToWrite() < 4 * block.size()) {
        const qint64 size = std::min<qint64>(block.size(), total - *sent);
        if (socket->write(block.constData(), size) != size) return;
        *sent += size;
      }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    pump();
  }

  QByteArray block;
  qint64 total;
  QThread thread;
  std::unique_ptr<QObject> context = std::make_unique<QObject>();
  QTcpServer* server = nullptr;  // lives on the sender's thread, child of context
  quint16 listening = 0;
};

// Made by main for the whole run, so that it ends before the application object.
StreamSender* streamSender = nullptr;

StreamSender& sender() {
  return *streamSender;
}

void tcpConnectionStream(benchmark::State& state) {
  const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(sender().port());
  const qint64 total = sender().bytesPerConnection();
  for (auto _ : state) {
    veyrun::TcpConnection link;
    qint64 received = 0;
    const veyrun::Subscription subscription =
        link.listen([&received](const QByteArray& chunk) { received += chunk.size(); });
    link.startConnect(address);
    if (!spinUntil([&] { return received >= total; })) state.SkipWithError("stream stalled");
    link.disconnect();
    if (received != total) state.SkipWithError("byte count differs from the sent stream");
  }
  state.SetBytesProcessed(state.iterations() * total);
}

void bareSocketStream(benchmark::State& state) {
  const qint64 total = sender().bytesPerConnection();
  for (auto _ : state) {
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    qint64 received = 0;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll().size(); });
    socket.connectToHost(QHostAddress::LocalHost, sender().port());
    if (!spinUntil([&] { return received >= total; })) state.SkipWithError("stream stalled");
    socket.abort();
    if (received != total) state.SkipWithError("byte count differs from the sent stream");
  }
  state.SetBytesProcessed(state.iterations() * total);
}

// ---- HTTP POSTs ---------------------------------------------------------------------------

// Counts what the point-cloud server passes on.
class CountingSink final : public veyrun::LiveDataSink {
 public:
  void countPackage(const QByteArray&) override { ++packages; }
  void handlePointCloud(const QByteArray& payload) override { cloudBytes += payload.size(); }
  void handleCompressedPointCloud(const QByteArray& payload) override {
    cloudBytes += payload.size();
  }
  void handlePose(const QByteArray&) override {}
  void recordPoint(const QMap<QString, QString>&, const QHostAddress&) override {}

  qint64 packages = 0;
  qint64 cloudBytes = 0;
};

// The app's point-cloud server with the live-data dispatch, on loopback and a free port.
class AppCloudServer {
 public:
  static constexpr bool decodesBase64 = true;

  AppCloudServer() {
    const quint16 registered = veyrun::LiveHttpPorts{}.pointCloud;
    manager.setRequestCallback(
        [this](const veyrun::LiveHttpRequest& request) { return dispatch.answer(request); });
    if (const auto bound = manager.registerPort(registered); !bound) {
      std::cerr << "app server: " << bound.error().detail.toStdString() << '\n';
      return;
    }
    listening = manager.listeningPort(registered).value_or(0);
  }
  [[nodiscard]] quint16 port() const { return listening; }
  [[nodiscard]] qint64 payloads() const { return sink.packages; }
  [[nodiscard]] qint64 payloadBytes() const { return sink.cloudBytes; }

 private:
  CountingSink sink;
  veyrun::LiveHttpDispatch dispatch{sink};
  veyrun::HttpServerManager manager{
      {.bindAddress = QHostAddress(QHostAddress::LocalHost), .ephemeralPorts = true}};
  quint16 listening = 0;
};

// The length a request or answer head declares; none without a valid Content-Length.
std::optional<qint64> contentLength(QByteArrayView head) {
  for (const QByteArray& line : head.toByteArray().split('\n')) {
    const QByteArray text = line.trimmed().toLower();
    if (!text.startsWith("content-length:")) continue;
    bool ok = false;
    const qint64 length = text.mid(15).trimmed().toLongLong(&ok);
    if (ok && length >= 0) return length;
    return std::nullopt;
  }
  return std::nullopt;
}

// A bare HTTP/1.1 server: reads each request's head and Content-Length body and answers
// "ok!", keeping the connection open. With `decoding`, it also decodes each body from base64
// with the app's decoder, the one piece of work the app's server must do beyond reading.
template <bool decoding>
class BareOkServer {
 public:
  static constexpr bool decodesBase64 = decoding;

  BareOkServer() {
    if (!server.listen(QHostAddress::LocalHost, 0)) {
      std::cerr << "bare server: " << server.errorString().toStdString() << '\n';
      return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket);
    });
  }
  [[nodiscard]] quint16 port() const { return server.serverPort(); }
  [[nodiscard]] qint64 payloads() const { return bodies; }
  [[nodiscard]] qint64 payloadBytes() const { return bodyBytes; }

 private:
  void serve(QTcpSocket* socket) {
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
      *pending += socket->readAll();
      for (;;) {
        const qsizetype headEnd = pending->indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        const std::optional<qint64> length = contentLength(QByteArrayView(*pending).first(headEnd));
        if (!length) {
          socket->abort();
          return;
        }
        const qint64 requestSize = headEnd + 4 + *length;
        if (pending->size() < requestSize) return;
        ++bodies;
        if constexpr (decoding) {
          const std::optional<QByteArray> payload =
              veyrun::decodeBase64Text(QByteArrayView(*pending).sliced(headEnd + 4, *length));
          bodyBytes += payload ? payload->size() : 0;
        } else {
          bodyBytes += *length;
        }
        pending->remove(0, requestSize);
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nok!");
      }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  QTcpServer server;
  qint64 bodies = 0;
  qint64 bodyBytes = 0;
};

// The one client of both servers: POSTs a body and waits for "ok!" before the next, on one
// keep-alive connection; opens a new connection when the server has closed the last one.
// Blocking socket calls: it runs on a thread of its own with no event loop.
class CloudPoster {
 public:
  // The request goes out in one write with no Nagle delay, as a request from a scanner that
  // had to wait for the delayed acknowledgement of its head would measure the kernel's timers.
  CloudPoster(quint16 port, const QByteArray& body)
      : port(port),
        request(QByteArrayLiteral("POST / HTTP/1.1\r\nHost: 127.0.0.1:") +
                QByteArray::number(port) + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body) {}

  // How many of `count` POSTs were answered "ok!"; stops at the first failure.
  int postAll(int count) {
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    for (int posted = 0; posted < count; ++posted) {
      // A keep-alive connection the server dropped shows only on use: retry once on a new one.
      if (!exchange(socket)) {
        socket.abort();
        if (!exchange(socket)) return posted;
      }
    }
    socket.disconnectFromHost();
    return count;
  }

 private:
  bool exchange(QTcpSocket& socket) {
    if (socket.state() != QAbstractSocket::ConnectedState) {
      socket.connectToHost(QHostAddress::LocalHost, port);
      if (!socket.waitForConnected(peerTimeoutMs)) return false;
      socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
      if (!socket.waitForBytesWritten(peerTimeoutMs)) return false;
    }
    QByteArray answer;
    for (;;) {
      const qsizetype headEnd = answer.indexOf("\r\n\r\n");
      if (headEnd >= 0) {
        const std::optional<qint64> length = contentLength(QByteArrayView(answer).first(headEnd));
        if (!length) return false;
        if (answer.size() >= headEnd + 4 + *length) {
          const bool closes = answer.first(headEnd).toLower().contains("connection: close");
          const bool ok =
              answer.startsWith("HTTP/1.1 200") && answer.sliced(headEnd + 4, *length) == "ok!";
          if (closes) socket.abort();
          return ok;
        }
      }
      if (!socket.waitForReadyRead(peerTimeoutMs)) return false;
      answer += socket.readAll();
    }
  }

  quint16 port;
  QByteArray request;
};

// Posts `count` bodies from the client thread while this thread serves; the number answered.
int postFromClientThread(quint16 port, const QByteArray& body, int count) {
  std::atomic<bool> finished = false;
  int answered = 0;
  std::unique_ptr<QThread> client(QThread::create([&] {
    answered = CloudPoster(port, body).postAll(count);
    finished = true;
    wakeMainThread();
  }));
  client->start();
  spinUntil([&] { return finished.load(); });
  client->wait();
  return answered;
}

int postsPerIteration(int points) {
  return points >= 10000 ? 20 : 200;
}

template <class Server>
void postClouds(benchmark::State& state, int points) {
  Server server;
  if (server.port() == 0) {
    state.SkipWithError("server did not start");
    return;
  }
  const QByteArray payload = veyrun::bench::rawCloudBytes(points);
  const QByteArray body = payload.toBase64();
  const int count = postsPerIteration(points);
  for (auto _ : state) {
    if (postFromClientThread(server.port(), body, count) != count) {
      state.SkipWithError("a POST was not answered \"ok!\"");
      break;
    }
  }
  const qint64 posted = state.iterations() * count;
  // The app server passes the decoded payload on; the bare one counts the body as sent.
  const qint64 expectedBytes = posted * (Server::decodesBase64 ? payload.size() : body.size());
  if (server.payloads() != posted || server.payloadBytes() != expectedBytes) {
    state.SkipWithError("the server did not receive every POST whole");
  }
  state.SetItemsProcessed(posted);
  state.SetBytesProcessed(posted * body.size());
  state.counters["body_bytes"] = static_cast<double>(body.size());
}

// ---- ratios -------------------------------------------------------------------------------

using veyrun::bench::RatioPair;

}  // namespace

int main(int argc, char** argv) {
  // The app's process starts with this allocator setting (main.cpp); the references run in the
  // same process under it too.
  veyrun::keepFreedHeapTop();
  QCoreApplication app(argc, argv);
  // The links' console lines (one per connect and close) would bury the tables.
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.*.info=false"));
  const veyrun::test::TempFolders folders;  // the app log the links write goes here
  StreamSender stream(veyrun::bench::rawCloudBytes(20000), streamBytesPerConnection);
  streamSender = &stream;

  std::vector<RatioPair> pairs;
  const auto add = [](const std::string& name, auto&& function) {
    veyrun::bench::registerRepeated(name, function, repetitions);
  };
  pairs.push_back({"ours/TcpConnection stream", "reference/QTcpSocket stream"});
  add(pairs.back().ours, tcpConnectionStream);
  add(pairs.back().reference, bareSocketStream);
  for (const int points : {20000, 1000}) {
    const std::string cloud = " POST base64 " + std::to_string(points) + "-point cloud";
    pairs.push_back({"ours/HttpServerManager" + cloud, "reference/bare QTcpServer" + cloud});
    add(pairs.back().ours,
        [points](benchmark::State& state) { postClouds<AppCloudServer>(state, points); });
    add(pairs.back().reference,
        [points](benchmark::State& state) { postClouds<BareOkServer<false>>(state, points); });
    // The same work as ours: the bodies decoded too.
    pairs.push_back({pairs.back().ours, "reference/bare QTcpServer decoding" + cloud});
    add(pairs.back().reference,
        [points](benchmark::State& state) { postClouds<BareOkServer<true>>(state, points); });
  }

  veyrun::bench::initializeInterleaved(argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function,
                                      {"items_per_second", "bytes_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  for (const RatioPair& pair : pairs) {
    veyrun::bench::printRatioOrMissing(recorder, pair.ours, pair.reference, "speed, medians");
  }
  return 0;
}
