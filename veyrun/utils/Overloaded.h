#pragma once

namespace veyrun {

// One visitor of a variant made of several lambdas, one per alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out: clang 14 deduces no aggregate's template arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace veyrun
