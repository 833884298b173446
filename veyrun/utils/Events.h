#pragma once

#include "utils/BaseEvent.h"

namespace veyrun {

enum class NetState { Wifi, Mobile, None };

// The computer's network connectivity changed.
class NetStateChangeEvent final : public BaseEvent {
 public:
  explicit NetStateChangeEvent(NetState state) : state(state) {}
  NetState state;
};

// Posted just before the app language changes.
class LanguageChangeEvent final : public BaseEvent {};

// A scanner reported a new work picture.
class GetWorkPictureEvent final : public BaseEvent {};

}  // namespace veyrun
