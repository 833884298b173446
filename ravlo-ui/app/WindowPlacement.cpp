#include "WindowPlacement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <GLFW/glfw3.h>

// The native access of GLFW without the RandR header it would include (not installed here):
// only the display is used.
using RRCrtc = XID;
using RROutput = XID;
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_NATIVE_INCLUDE_NONE
#include <GLFW/glfw3native.h>

#include <algorithm>
#include <array>

namespace ravlo {

namespace {

// A window that vanishes while it is looked at must not end the process, as Xlib's default
// handler would: errors are ignored while the handler is installed.
class IgnoredXErrors {
 public:
  explicit IgnoredXErrors(Display* display)
      : display(display), previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
  ~IgnoredXErrors() {
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  IgnoredXErrors(const IgnoredXErrors&) = delete;
  IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

 private:
  Display* display;
  XErrorHandler previous;
};

std::optional<long> windowPid(Display* display, Window window, Atom pidAtom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) != Success) {
    return std::nullopt;
  }
  std::optional<long> pid;
  if (data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return pid;
}

// The windows a window manager lists as its clients, else the root's children.
std::vector<Window> topLevelWindows(Display* display, Window root) {
  std::vector<Window> windows;
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
  if (clientList != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, clientList, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      if (type == XA_WINDOW && format == 32) {
        const auto* ids = reinterpret_cast<const Window*>(data);
        windows.assign(ids, ids + count);
      }
      XFree(data);
    }
  }
  if (!windows.empty()) {
    return windows;
  }
  Window parent = 0;
  Window rootReturn = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 &&
      children != nullptr) {
    windows.assign(children, children + count);
    XFree(children);
  }
  return windows;
}

}  // namespace

std::optional<ScreenRect> WindowPlacement::beside(const ScreenRect& work,
                                                  const std::vector<ScreenRect>& others, int width,
                                                  int height) {
  if (others.empty()) {
    return std::nullopt;
  }
  int left = others.front().x;
  int top = others.front().y;
  int right = left + others.front().width;
  int bottom = top + others.front().height;
  for (const ScreenRect& other : others) {
    left = std::min(left, other.x);
    top = std::min(top, other.y);
    right = std::max(right, other.x + other.width);
    bottom = std::max(bottom, other.y + other.height);
  }
  const int workRight = work.x + work.width;
  const int workBottom = work.y + work.height;
  // The free bands beside the others, in the order they are preferred.
  const std::array<ScreenRect, 4> bands{{
      {right, work.y, workRight - right, work.height},
      {work.x, work.y, left - work.x, work.height},
      {work.x, bottom, work.width, workBottom - bottom},
      {work.x, work.y, work.width, top - work.y},
  }};
  // Beside the others at their top (or left) edge, kept inside the band; bands 0 and 1 are
  // to the sides, 2 and 3 below and above.
  const auto placed = [&](std::size_t i, int w, int h) {
    const ScreenRect& band = bands[i];
    if (i < 2) {
      return ScreenRect{i == 0 ? band.x : band.x + band.width - w,
                        std::clamp(top, band.y, band.y + band.height - h), w, h};
    }
    return ScreenRect{std::clamp(left, band.x, band.x + band.width - w),
                      i == 2 ? band.y : band.y + band.height - h, w, h};
  };
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (bands[i].width >= width && bands[i].height >= height) {
      return placed(i, width, height);
    }
  }
  std::optional<ScreenRect> best;
  long bestArea = 0;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const int w = std::min(width, bands[i].width);
    const int h = std::min(height, bands[i].height);
    const long area = static_cast<long>(w) * h;
    if (w >= minimumSide && h >= minimumSide && area > bestArea) {
      best = placed(i, w, h);
      bestArea = area;
    }
  }
  return best;
}

std::optional<ScreenRect> WindowPlacement::forNewWindow(int width, int height) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) {
    return std::nullopt;
  }
  ScreenRect work;
  glfwGetMonitorWorkarea(monitor, &work.x, &work.y, &work.width, &work.height);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
  // The window is asked for in unscaled units; the bands are in pixels.
  const int pixelWidth = static_cast<int>(static_cast<float>(width) * std::max(scaleX, 1.0f));
  const int pixelHeight = static_cast<int>(static_cast<float>(height) * std::max(scaleY, 1.0f));
  std::optional<ScreenRect> place =
      beside(work, ownWindowsOnX11(glfwGetX11Display()), pixelWidth, pixelHeight);
  if (place) {
    place->width = static_cast<int>(static_cast<float>(place->width) / std::max(scaleX, 1.0f));
    place->height = static_cast<int>(static_cast<float>(place->height) / std::max(scaleY, 1.0f));
  }
  return place;
}

std::vector<ScreenRect> WindowPlacement::ownWindowsOnX11(void* nativeDisplay) {
  auto* display = static_cast<Display*>(nativeDisplay);
  if (display == nullptr) {
    return {};
  }
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) {
    return {};
  }
  const IgnoredXErrors ignored(display);
  const Window root = DefaultRootWindow(display);
  const long ownPid = static_cast<long>(::getpid());
  std::vector<ScreenRect> own;
  for (const Window window : topLevelWindows(display, root)) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable || windowPid(display, window, pidAtom) != ownPid) {
      continue;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) == 0) {
      continue;
    }
    own.push_back({x, y, attributes.width, attributes.height});
  }
  return own;
}

}  // namespace ravlo
