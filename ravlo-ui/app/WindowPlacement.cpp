/*
 * Finds a place on the screen for a new window beside the windows this process already shows, and
 * moves the single existing one when no free band is large enough. The X11 helpers read window
 * properties and geometry; arranged, beside and withRoom are plain arithmetic on outer rectangles,
 * frames included. forNewWindow joins the two: it collects the process's windows, adds frames and
 * scale, asks withRoom for a placement, and turns the answer back into content rectangles. When it
 * moves a window it returns a MovedWindow, which a later restore needs to undo the move.
 */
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
  // XSetErrorHandler acts on the whole process, not on one display. Instances may nest, as when
  // restore calls moveWindow, because each puts back the handler it found and scopes end in
  // reverse order.
  explicit IgnoredXErrors(Display* display)
      : display(display), previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
  ~IgnoredXErrors() {
    // Xlib reports errors late, when replies or events are read. The round trip brings in the
    // errors of requests already sent while they are still ignored; without it they would reach
    // the previous handler.
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  IgnoredXErrors(const IgnoredXErrors&) = delete;
  IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

 private:
  Display* display;
  XErrorHandler previous;
};

// Gives nothing when the property is missing or has another shape. The caller's comparison with
// its own pid then fails, so a window without a pid is never taken for one of this process.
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
  // Xlib hands out format 32 items as longs, even where a long has 64 bits, so the value is read
  // as a long and not as a 32-bit integer.
  if (data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  // The buffer is Xlib's allocation and can be there even when the type did not match, so it is
  // freed apart from the check above.
  if (data != nullptr) {
    XFree(data);
  }
  return pid;
}

// The windows a window manager lists as its clients, else the root's children.
std::vector<Window> topLevelWindows(Display* display, Window root) {
  std::vector<Window> windows;
  // With True the atom is only looked up, not created; None means that no client has ever named
  // it, so there is no list to read.
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
  if (clientList != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 4096 windows are read.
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
  // An empty or unreadable list also leads to the root's children, not only a missing atom.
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

// A CARDINAL list property of a window; empty when it has none.
std::vector<long> cardinals(Display* display, Window window, const char* name, long count) {
  const Atom atom = XInternAtom(display, name, True);
  if (atom == None) {
    return {};
  }
  Atom type = None;
  int format = 0;
  unsigned long got = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, window, atom, 0, count, False, XA_CARDINAL, &type, &format, &got,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32) {
      const auto* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + got);
    }
    XFree(data);
  }
  return values;
}

FrameExtents frameOf(Display* display, Window window) {
  // The property holds left, right, top, bottom, the same order as the fields of FrameExtents.
  // Without exactly four values the frame counts as zero, and the outer rectangle equals the
  // content.
  const std::vector<long> extents = cardinals(display, window, "_NET_FRAME_EXTENTS", 4);
  if (extents.size() != 4) {
    return {};
  }
  return {static_cast<int>(extents[0]), static_cast<int>(extents[1]), static_cast<int>(extents[2]),
          static_cast<int>(extents[3])};
}

// Callers keep an IgnoredXErrors alive around this: for a window that is gone, Xlib calls the
// error handler before the zero status comes back here.
std::optional<ScreenRect> contentOf(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  // The x and y in the attributes are relative to the parent, which is often the manager's frame.
  // Translating the window's own corner gives root coordinates whatever the parent is.
  if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) ==
      0) {
    return std::nullopt;
  }
  return ScreenRect{x, y, attributes.width, attributes.height};
}

bool managerSupports(Display* display, const char* name) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom wanted = XInternAtom(display, name, True);
  if (supported == None || wanted == None) {
    return false;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    // The type is tested first, so the data is searched as atoms only when it holds atoms.
    found = type == XA_ATOM && std::find(atoms, atoms + count, wanted) != atoms + count;
    XFree(data);
  }
  return found;
}

// Moves and resizes another client's window to a content rectangle. A window manager is asked
// the way pagers ask it, with the gravity that makes the position the content's; without one
// the window is configured directly.
void moveWindow(Display* display, Window window, const ScreenRect& content) {
  // The console may vanish meanwhile: its BadWindow must not end the process.
  const IgnoredXErrors ignored(display);
  if (managerSupports(display, "_NET_MOVERESIZE_WINDOW")) {
    constexpr long staticGravity = 10;
    constexpr long allFields = (1L << 8) | (1L << 9) | (1L << 10) | (1L << 11);
    constexpr long fromPager = 2L << 12;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // The low byte is the gravity, bits 8 to 11 mark x, y, width and height as given, and bits 12
    // and up name the sender: 10 + 3840 + 8192 = 12042.
    event.xclient.data.l[0] = staticGravity | allFields | fromPager;
    event.xclient.data.l[1] = content.x;
    event.xclient.data.l[2] = content.y;
    event.xclient.data.l[3] = content.width;
    event.xclient.data.l[4] = content.height;
    // The message goes to the root window with these masks because that is where a window manager
    // listens. It is only a request: the manager may act on it after this method has returned.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    // X refuses a size of zero, and a negative one would turn into a huge unsigned number, hence
    // the floor of 1.
    XMoveResizeWindow(display, window, content.x, content.y,
                      static_cast<unsigned>(std::max(content.width, 1)),
                      static_cast<unsigned>(std::max(content.height, 1)));
  }
  XFlush(display);
}

// One candidate layout with the figures withRoom ranks it by. consoleWhole and consoleKept look
// only at the axis along which the work area is split; consoleKept is a fraction up to 1.
struct Arrangement {
  Placement placement;
  bool consoleWhole = false;
  long viewerArea = 0;
  double consoleKept = 0.0;
};

// The console at one edge of `work`, the viewer in the band it leaves: side by side (the
// console to the left or right) or stacked (to the top or bottom).
std::optional<Arrangement> arranged(const ScreenRect& work, const ScreenRect& console, int width,
                                    int height, bool sideBySide) {
  const int workRight = work.x + work.width;
  const int workBottom = work.y + work.height;
  const int workLength = sideBySide ? work.width : work.height;
  const int consoleLength = sideBySide ? console.width : console.height;
  const int wantedLength = sideBySide ? width : height;
  // The viewer gets what the console leaves, but at least minimumSide unless it wants less. In a
  // work width of 1920, a console of 1800 leaves 120, so a viewer wanting 1280 gets 320 and the
  // console keeps 1600.
  const int viewerLength =
      std::min(wantedLength, std::max(workLength - consoleLength, WindowPlacement::minimumSide));
  const int consoleKeptLength = std::min(consoleLength, workLength - viewerLength);
  // A console cut below minimumSide, or smaller than that to begin with, rules the layout out. It
  // also means consoleLength is at least 320 further down, where it is a divisor.
  if (consoleKeptLength < WindowPlacement::minimumSide) {
    return std::nullopt;
  }
  // The console goes to the edge nearer its middle, so it moves least.
  const bool consoleFirst = sideBySide ? 2 * console.x + console.width <= 2 * work.x + work.width
                                       : 2 * console.y + console.height <= 2 * work.y + work.height;
  Arrangement made;
  ScreenRect& moved = made.placement.console.emplace();
  ScreenRect& viewer = made.placement.viewer;
  if (sideBySide) {
    // std::clamp needs its lower bound not above its upper one, so a console taller than the work
    // area skips it and starts at the top edge. Its height across the split is never changed.
    moved = {consoleFirst ? work.x : workRight - consoleKeptLength,
             console.height <= work.height
                 ? std::clamp(console.y, work.y, workBottom - console.height)
                 : work.y,
             consoleKeptLength, console.height};
    viewer.width = viewerLength;
    viewer.height = std::min(height, work.height);
    // Computed from the moved console, so the two share an edge without gap or overlap.
    viewer.x = consoleFirst ? moved.x + moved.width : moved.x - viewer.width;
    viewer.y = std::clamp(moved.y, work.y, workBottom - viewer.height);
  } else {
    moved = {console.width <= work.width ? std::clamp(console.x, work.x, workRight - console.width)
                                         : work.x,
             consoleFirst ? work.y : workBottom - consoleKeptLength, console.width,
             consoleKeptLength};
    viewer.width = std::min(width, work.width);
    viewer.height = viewerLength;
    viewer.x = std::clamp(moved.x, work.x, workRight - viewer.width);
    viewer.y = consoleFirst ? moved.y + moved.height : moved.y - viewer.height;
  }
  made.consoleWhole = consoleKeptLength == consoleLength;
  // Widened before the multiplication, so the product is not computed in int.
  made.viewerArea = static_cast<long>(viewer.width) * viewer.height;
  made.consoleKept = static_cast<double>(consoleKeptLength) / consoleLength;
  return made;
}

}  // namespace

std::optional<Placement> WindowPlacement::withRoom(const ScreenRect& work,
                                                   const std::vector<ScreenRect>& others, int width,
                                                   int height) {
  if (const std::optional<ScreenRect> free = beside(work, others, width, height)) {
    return Placement{*free, std::nullopt};
  }
  // Only a lone window may be moved; with several, the viewer gets no place here.
  if (others.size() != 1) {
    return std::nullopt;
  }
  // Example: work 1920x1080 at the origin, console 1300x700 at (310, 200), viewer 1280x720. The
  // bands are 310, 310, 180 and 200 deep, so beside finds none. Side by side gives a viewer of
  // 620x720 = 446400, stacked one of 1280x380 = 486400; both keep the console whole, so stacked
  // wins.
  const std::optional<Arrangement> sideBySide = arranged(work, others.front(), width, height, true);
  const std::optional<Arrangement> stacked = arranged(work, others.front(), width, height, false);
  if (!sideBySide || !stacked) {
    const std::optional<Arrangement>& one = sideBySide ? sideBySide : stacked;
    return one ? std::optional<Placement>(one->placement) : std::nullopt;
  }
  // The result is true on a tie, so side by side is preferred when both are equal.
  const auto better = [](const Arrangement& a, const Arrangement& b) {
    if (a.consoleWhole != b.consoleWhole) {
      return a.consoleWhole;
    }
    if (a.consoleWhole) {
      return a.viewerArea >= b.viewerArea;
    }
    return a.consoleKept >= b.consoleKept;
  };
  return better(*sideBySide, *stacked) ? sideBySide->placement : stacked->placement;
}

std::optional<ScreenRect> WindowPlacement::beside(const ScreenRect& work,
                                                  const std::vector<ScreenRect>& others, int width,
                                                  int height) {
  if (others.empty()) {
    return std::nullopt;
  }
  // The others are treated as one bounding box, so gaps between them are not used. The bands built
  // from it can have zero or negative size where the box reaches the edge of the work area; the
  // size checks below pass over those.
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
    // The size must not exceed the band, or the clamps get crossed bounds. Both loops below ensure
    // that before they call this.
    const ScreenRect& band = bands[i];
    if (i < 2) {
      return ScreenRect{i == 0 ? band.x : band.x + band.width - w,
                        std::clamp(top, band.y, band.y + band.height - h), w, h};
    }
    return ScreenRect{std::clamp(left, band.x, band.x + band.width - w),
                      i == 2 ? band.y : band.y + band.height - h, w, h};
  };
  // The first band that holds the full size wins, even if a later one is larger.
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
    // The strict comparison keeps the earlier band on equal areas. For work 1920x1080, a console
    // of 800x600 at (0, 100) and a wanted 1280x720, the right band offers 1120x720 = 806400 and
    // the lower one 1280x380 = 486400, so the result is 1120x720 at (800, 100). A wanted side
    // under minimumSide is never placed by this loop.
    if (w >= minimumSide && h >= minimumSide && area > bestArea) {
      best = placed(i, w, h);
      bestArea = area;
    }
  }
  return best;
}

std::optional<NewWindowPlace> WindowPlacement::forNewWindow(int width, int height) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  auto* display = static_cast<Display*>(glfwGetX11Display());
  if (monitor == nullptr || display == nullptr) {
    return std::nullopt;
  }
  // Every viewable window of this process counts as one to avoid, so a second one already on
  // screen rules out moving the console.
  const std::vector<OwnWindow> own = ownWindowsOnX11(display);
  if (own.empty()) {
    return std::nullopt;
  }
  ScreenRect work;
  glfwGetMonitorWorkarea(monitor, &work.x, &work.y, &work.width, &work.height);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
  // A scale below 1, zero included, counts as 1, which also keeps the divisions further down away
  // from zero.
  scaleX = std::max(scaleX, 1.0f);
  scaleY = std::max(scaleY, 1.0f);
  // The new window will get the frame the console has; the bands hold whole frames.
  const FrameExtents frame = own.front().frame;
  std::vector<ScreenRect> outers;
  outers.reserve(own.size());
  for (const OwnWindow& window : own) {
    outers.push_back(window.outer());
  }
  // The window is asked for in unscaled units; the bands are in pixels.
  const int outerWidth =
      static_cast<int>(static_cast<float>(width) * scaleX) + frame.left + frame.right;
  const int outerHeight =
      static_cast<int>(static_cast<float>(height) * scaleY) + frame.top + frame.bottom;
  // All rectangles passed here are outer ones in pixels. A width of 640 at scale 2 with 1 pixel of
  // frame on either side goes in as 1282.
  const std::optional<Placement> placement = withRoom(work, outers, outerWidth, outerHeight);
  if (!placement) {
    return std::nullopt;
  }
  // The reverse of OwnWindow::outer: it takes the frame off again.
  const auto content = [](const ScreenRect& outer, const FrameExtents& extents) {
    return ScreenRect{outer.x + extents.left, outer.y + extents.top,
                      outer.width - extents.left - extents.right,
                      outer.height - extents.top - extents.bottom};
  };
  NewWindowPlace place{content(placement->viewer, frame), std::nullopt};
  // Only the size returns to unscaled units, as it was asked for: 1282 less 2 of frame is 1280,
  // and halved 640. The position stays in pixels.
  place.content.width = static_cast<int>(static_cast<float>(place.content.width) / scaleX);
  place.content.height = static_cast<int>(static_cast<float>(place.content.height) / scaleY);
  if (placement->console) {
    // withRoom returns a console only for a single window, so the front one is the window it
    // placed.
    const OwnWindow& console = own.front();
    // Keeps the place before the move and the one asked for; restore compares against the second
    // and goes back to the first.
    const MovedWindow moved{console.id, console.content,
                            content(*placement->console, console.frame)};
    moveWindow(display, moved.id, moved.to);
    place.moved = moved;
  }
  return place;
}

void WindowPlacement::restore(const MovedWindow& moved) {
  auto* display = static_cast<Display*>(glfwGetX11Display());
  if (display == nullptr) {
    return;
  }
  const IgnoredXErrors ignored(display);
  // Gives nothing when the window has been closed meanwhile, and then there is nothing to put
  // back. The comparison is exact, in position and size.
  const std::optional<ScreenRect> now = contentOf(display, moved.id);
  // Moved or resized since: the user's place stays.
  if (!now || *now != moved.to) {
    return;
  }
  moveWindow(display, moved.id, moved.from);
}

// The order is that of topLevelWindows, and forNewWindow relies on it when it treats the first
// entry as the console.
std::vector<OwnWindow> WindowPlacement::ownWindowsOnX11(void* nativeDisplay) {
  auto* display = static_cast<Display*>(nativeDisplay);
  if (display == nullptr) {
    return {};
  }
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) {
    return {};
  }
  // Covers the whole loop, since a listed window can be destroyed between any two of the requests
  // below.
  const IgnoredXErrors ignored(display);
  const Window root = DefaultRootWindow(display);
  const long ownPid = static_cast<long>(::getpid());
  std::vector<OwnWindow> own;
  for (const Window window : topLevelWindows(display, root)) {
    XWindowAttributes attributes{};
    // IsViewable leaves out windows that are unmapped or have an unmapped ancestor. The pid comes
    // last, so it is requested only for windows that are on show.
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable || windowPid(display, window, pidAtom) != ownPid) {
      continue;
    }
    // A window that vanished after the checks above has no content rectangle and is left out.
    if (const std::optional<ScreenRect> content = contentOf(display, window)) {
      own.push_back({window, *content, frameOf(display, window)});
    }
  }
  return own;
}

}  // namespace ravlo
