#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QWebSocket>

namespace veyrun {

// A JSON-RPC 2.0 peer over one WebSocket's text messages. It serves the
// registered methods, which take named parameters (an object); everything
// else is refused as JSON-RPC 2.0 says, and only calls with an id are
// answered. Binary frames are ignored. Owns its socket; UI thread only.
class JsonRpcPeer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const QJsonObject& params)>;

  explicit JsonRpcPeer(std::unique_ptr<QWebSocket> socket, QObject* parent = nullptr);
  ~JsonRpcPeer() override;

  void registerMethod(const QString& method, Handler handler);
  [[nodiscard]] QWebSocket& socket() { return *webSocket; }
  [[nodiscard]] bool isClosed() const;
  void close();

 private:
  void onText(const QString& text);

  std::unique_ptr<QWebSocket> webSocket;
  // Shared, so a call holds its handler for its run without copying what it captures.
  std::map<QString, std::shared_ptr<const Handler>> handlers;
};

}  // namespace veyrun
