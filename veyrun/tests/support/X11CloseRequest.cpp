/*
 * Walks the X window tree depth first for a window with the exact title and sends it the client
 * message that a window manager's close button produces. Each call opens its own display
 * connection, and owning pointers release that connection and Xlib's buffers on every return path.
 */
#include "support/X11CloseRequest.h"

#include <memory>
#include <optional>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace veyrun::test {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

// Tests the window itself before its children, so an outer match wins. A subtree that can't be
// queried yields nullopt, and the caller's loop goes on with the next sibling.
std::optional<Window> findByName(Display* display, Window from, const QByteArray& title) {
  char* name = nullptr;
  if (XFetchName(display, from, &name) != 0 && name != nullptr) {
    const std::unique_ptr<char, XFreer> owned(name);
    if (title == name) return from;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, from, &root, &parent, &children, &count) == 0) return std::nullopt;
  const std::unique_ptr<Window, XFreer> owned(children);
  for (unsigned int i = 0; i < count; ++i) {
    if (const std::optional<Window> found = findByName(display, children[i], title)) return found;
  }
  return std::nullopt;
}

}  // namespace

bool requestX11WindowClose(const QString& title) {
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return false;
  const std::optional<Window> target =
      findByName(display.get(), DefaultRootWindow(display.get()), title.toUtf8());
  if (!target) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = *target;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  // With format 32 the payload is read as longs, which is why the atom and the time go into
  // data.l.
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // A nonzero status says only that the event was sent, not that the window has closed; callers
  // have to wait for that themselves.
  const Status sent = XSendEvent(display.get(), *target, False, NoEventMask, &event);
  XFlush(display.get());
  return sent != 0;
}

}  // namespace veyrun::test
