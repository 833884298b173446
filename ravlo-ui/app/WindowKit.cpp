#include "WindowKit.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#include "GlfwEventTranslator.h"
#include "WindowPlacement.h"

namespace ravlo {

namespace {

struct GlfwWindowDeleter {
  void operator()(GLFWwindow* window) const { glfwDestroyWindow(window); }
};

struct KitState {
  std::atomic<bool> quit{false};
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  std::atomic<int> samples{1};
  std::mutex postedMutex;
  std::deque<KitEvent> posted;
  std::mutex hookMutex;
  std::function<void(const FramePixels&)> frameEndHook;
  // Window thread only, during run().
  const WindowDesc* desc = nullptr;
  GlfwEventTranslator translator;
};

KitState& kit() {
  static KitState state;
  return state;
}

KitLog currentLog;

void kitLog(std::string_view line) {
  if (currentLog) {
    currentLog(line);
  }
}

void deliver(const KitEvent& event) {
  if (kit().desc != nullptr && kit().desc->event) {
    kit().desc->event(event);
  }
}

void installCallbacks(GLFWwindow* window) {
  glfwSetWindowCloseCallback(window, [](GLFWwindow*) { WindowKit::requestQuit(); });
  glfwSetKeyCallback(window, [](GLFWwindow*, int key, int, int action, int) {
    if (auto event = GlfwEventTranslator::key(key, action)) {
      deliver(*event);
    }
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    if (auto event = GlfwEventTranslator::mouseButton(button, action)) {
      double x = 0.0;
      double y = 0.0;
      glfwGetCursorPos(w, &x, &y);
      event->mouseX = static_cast<float>(x);
      event->mouseY = static_cast<float>(y);
      deliver(*event);
    }
  });
  glfwSetCursorPosCallback(
      window, [](GLFWwindow*, double x, double y) { deliver(kit().translator.cursorMoved(x, y)); });
  glfwSetScrollCallback(
      window, [](GLFWwindow*, double x, double y) { deliver(GlfwEventTranslator::scroll(x, y)); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow*, int width, int height) {
    kit().width = width;
    kit().height = height;
    deliver(GlfwEventTranslator::framebufferResized(width, height));
  });
}

void deliverPosted() {
  std::deque<KitEvent> events;
  {
    const std::lock_guard lock(kit().postedMutex);
    events.swap(kit().posted);
  }
  for (const KitEvent& event : events) {
    if (event.type == KitEventType::Resized) {
      kit().width = event.framebufferWidth;
      kit().height = event.framebufferHeight;
    }
    deliver(event);
  }
}

void runFrameEndHook() {
  // Held through the call: replacing the hook waits until its owner is no longer called.
  const std::lock_guard lock(kit().hookMutex);
  const auto& hook = kit().frameEndHook;
  if (!hook) {
    return;
  }
  FramePixels pixels;
  pixels.width = kit().width;
  pixels.height = kit().height;
  pixels.rgba.resize(static_cast<std::size_t>(pixels.width) *
                     static_cast<std::size_t>(pixels.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
  hook(pixels);
}

// A console moved to make room for the viewer goes back when the viewer has gone.
struct ConsoleRoom {
  std::optional<MovedWindow> moved;
  ConsoleRoom() = default;
  ~ConsoleRoom() {
    if (moved) {
      WindowPlacement::restore(*moved);
    }
  }
  ConsoleRoom(const ConsoleRoom&) = delete;
  ConsoleRoom& operator=(const ConsoleRoom&) = delete;
};

std::unique_ptr<GLFWwindow, GlfwWindowDeleter> createWindow(const WindowDesc& desc,
                                                            ConsoleRoom& room) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_STENCIL_BITS, 8);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, desc.highDpi ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SAMPLES, desc.sampleCount > 1 ? desc.sampleCount : 0);
  // The app's console stays on top while the viewer runs: the window opens beside it.
  const std::optional<NewWindowPlace> place =
      WindowPlacement::forNewWindow(desc.width, desc.height);
  if (place) {
    room.moved = place->moved;
  }
  glfwWindowHint(GLFW_VISIBLE, place ? GLFW_FALSE : GLFW_TRUE);
  std::unique_ptr<GLFWwindow, GlfwWindowDeleter> window(glfwCreateWindow(
      place ? place->content.width : desc.width, place ? place->content.height : desc.height,
      desc.title.c_str(), nullptr, nullptr));
  if (window && place) {
    glfwSetWindowPos(window.get(), place->content.x, place->content.y);
    glfwShowWindow(window.get());
  }
  return window;
}

// The run's description receives the window's events from here until the run ends, by any way
// out; what was posted for it and not delivered goes with it.
struct RunEvents {
  explicit RunEvents(const WindowDesc& desc) {
    kit().desc = &desc;
    kit().translator = {};
  }
  ~RunEvents() {
    kit().desc = nullptr;
    const std::lock_guard lock(kit().postedMutex);
    kit().posted.clear();
  }
  RunEvents(const RunEvents&) = delete;
  RunEvents& operator=(const RunEvents&) = delete;
};

// glfwTerminate on every way out of run(), after the window is gone.
struct GlfwSession {
  GlfwSession() { ok = glfwInit() == GLFW_TRUE; }
  ~GlfwSession() {
    if (ok) {
      glfwTerminate();
    }
  }
  GlfwSession(const GlfwSession&) = delete;
  GlfwSession& operator=(const GlfwSession&) = delete;
  bool ok = false;
};

}  // namespace

bool WindowKit::run(const WindowDesc& desc) {
  // A quit asked before the loop starts (while the window is being made) is kept: the
  // owner clears the flag with clearQuit once the window has gone.
  currentLog = desc.log;
  glfwSetErrorCallback([](int code, const char* text) {
    kitLog("GLFW error " + std::to_string(code) + ": " + (text != nullptr ? text : ""));
  });
  const GlfwSession session;
  if (!session.ok) {
    kitLog("Window kit: no display available, the window cannot open");
    return false;
  }
  // Declared between the two: the console goes back after the window, before the display closes.
  ConsoleRoom room;
  auto window = createWindow(desc, room);
  if (!window) {
    kitLog("Window kit: no OpenGL 4.3 core context, the window cannot open");
    return false;
  }
  glfwMakeContextCurrent(window.get());
  if (epoxy_gl_version() < 43) {
    kitLog("Window kit: OpenGL " + std::to_string(epoxy_gl_version()) +
           " is below the 4.3 core profile the shaders need");
    return false;
  }
  glfwSwapInterval(desc.swapInterval);
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window.get(), &width, &height);
  kit().width = width;
  kit().height = height;
  kit().samples = std::max(desc.sampleCount, 1);
  const RunEvents events(desc);
  installCallbacks(window.get());

  try {
    if (desc.init) {
      desc.init();
    }
    while (!kit().quit.load()) {
      glfwPollEvents();
      deliverPosted();
      if (desc.frame) {
        desc.frame();
      }
      runFrameEndHook();
      glfwSwapBuffers(window.get());
    }
  } catch (...) {
    // A throw while the window starts or runs (a thread that cannot start on a machine out of
    // threads) still gets the cleanup, with the context current: what init started, the
    // owner's worker threads among it, never outlives the run, and the owner's wait for them
    // ends.
    if (desc.cleanup) {
      desc.cleanup();
    }
    throw;
  }
  if (desc.cleanup) {
    desc.cleanup();
  }
  return true;
}

void WindowKit::requestQuit() {
  kit().quit = true;
}

void WindowKit::clearQuit() {
  kit().quit = false;
}

int WindowKit::framebufferWidth() {
  return kit().width;
}

int WindowKit::framebufferHeight() {
  return kit().height;
}

int WindowKit::sampleCount() {
  return kit().samples;
}

void WindowKit::postEvent(const KitEvent& event) {
  const std::lock_guard lock(kit().postedMutex);
  kit().posted.push_back(event);
}

void WindowKit::setFrameEndHook(std::function<void(const FramePixels&)> hook) {
  const std::lock_guard lock(kit().hookMutex);
  kit().frameEndHook = std::move(hook);
}

}  // namespace ravlo
