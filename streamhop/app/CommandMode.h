#pragma once

#include <stop_token>

#include "app/CommandLine.h"
#include "app/ModeServices.h"
#include "app/global/GlobalContext.h"

namespace streamhop {

// Command mode: makes the scanner link from the command line, then starts the local relay
// with the options' endpoints.
class CommandMode {
 public:
  CommandMode(GlobalContext& context, Options options, ModeServices services);

  // The command-mode thread's work: the link, then the relay on this thread. Returns once
  // stop is requested (the link is shut), or when the relay cannot run with its settings.
  RelayEnd Run(const std::stop_token& stop = {});

  // The relay settings the options give; the local addresses stay empty (always 127.0.0.1).
  [[nodiscard]] static Relay relayFromOptions(const Options& options);

 private:
  GlobalContext& context;
  Options options;
  ModeServices services;
};

}  // namespace streamhop
