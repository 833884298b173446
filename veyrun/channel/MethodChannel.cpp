#include "channel/MethodChannel.h"

#include <exception>

#include "channel/HostError.h"
#include "channel/StandardMethodCodec.h"

namespace veyrun {
namespace {

// One call's answer while its handler runs. A result object dropped during
// the run (also while an exception unwinds) must not answer "not implemented"
// before the handler's error is known, so that answer waits until the handler
// has returned.
struct PendingAnswer {
  explicit PendingAnswer(BinaryReply reply) : reply(std::move(reply)) {}
  BinaryReply reply;
  bool handlerRunning = true;
  bool droppedWhileRunning = false;
};

void answerError(PendingAnswer& answer, const std::string& code, const std::string& message,
                 const EncodableValue& details) {
  answer.reply.send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

}  // namespace

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger.setMessageHandler(name, nullptr);
    return;
  }
  messenger.setMessageHandler(name, [handler = std::move(handler)](
                                        std::span<const std::uint8_t> message, BinaryReply reply) {
    const auto call = StandardMethodCodec::decodeMethodCall(message);
    if (!call) return;  // the dropped reply answers not implemented
    auto answer = std::make_shared<PendingAnswer>(std::move(reply));
    auto result =
        std::make_unique<MethodResult>(BinaryReply([answer](std::vector<std::uint8_t> bytes) {
          if (bytes.empty() && answer->handlerRunning) {
            answer->droppedWhileRunning = true;
          } else {
            answer->reply.send(std::move(bytes));
          }
        }));
    try {
      handler(*call, std::move(result));
    } catch (const HostError& error) {
      answer->handlerRunning = false;
      answerError(*answer, error.code(), error.message(), error.details());
    } catch (const std::exception& error) {
      answer->handlerRunning = false;
      answerError(*answer, "error", error.what(), {});
    } catch (...) {
      answer->handlerRunning = false;
      answerError(*answer, "error", "unknown error", {});
    }
    answer->handlerRunning = false;
    if (answer->droppedWhileRunning) answer->reply.sendNone();
  });
}

}  // namespace veyrun
