#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/global/GlobalContext.h"
#include "app/model/common/LinkTrouble.h"
#include "app/model/common/ScannerLink.h"
#include "app/module/input/Stream.h"
#include "tool/logger/Console.h"

namespace streamhop {

// `Run` and `CloseStream` of the scanner link: makes the stream and its first connection,
// retrying every linkRetry, and closes the stream made last. Make it through make_shared:
// the send function it returns keeps it alive.
class ScannerStreamLink : public ScannerLink,
                          public std::enable_shared_from_this<ScannerStreamLink> {
 public:
  using IdentitySource = std::function<QString()>;

  ScannerStreamLink(GlobalContext& context, Console& console, IdentitySource identity);

  // Blocks until the link is up or CloseStream stops the attempts. The function it returns
  // always sends on the data channel of the stream made last, so a relay started once keeps
  // working across reconnections and new streams.
  SendFunction Run(const QString& deviceSn, const QString& secret, StatusReporter reporter,
                   const Config& config) override;
  // Closes the latest stream and stops a Run still making it; nothing when there is none.
  void CloseStream() override;
  void Shut() override;

 private:
  [[nodiscard]] std::shared_ptr<Stream> latestStream() const;
  [[nodiscard]] bool pause(std::chrono::milliseconds wait);
  // Under mutex: the current Run is to stop.
  [[nodiscard]] bool stopping() const { return shut || closedRun == runs; }
  // Prints the trouble line when the trouble differs from the one told last.
  void tell(LinkTrouble trouble);

  GlobalContext& context;
  Console& console;
  const IdentitySource identity;

  mutable std::mutex mutex;
  std::condition_variable cancelled;
  std::shared_ptr<Stream> latest;
  std::uint64_t runs = 0;
  std::uint64_t closedRun = 0;  // the run a CloseStream stopped
  bool shut = false;
  std::optional<LinkTrouble> told;
};

}  // namespace streamhop
