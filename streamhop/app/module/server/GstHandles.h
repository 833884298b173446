#pragma once

#include <memory>

#include <gst/gst.h>

#include "tool/logger/Console.h"
#include "tool/logger/SecretMask.h"

namespace streamhop {

// GLib references held by RAII: the pointer's last owner drops the reference.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) gst_object_unref(object);
  }
};
struct GErrorFree {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
struct GstPromiseUnref {
  void operator()(GstPromise* promise) const {
    if (promise) gst_promise_unref(promise);
  }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GstPromisePtr = std::unique_ptr<GstPromise, GstPromiseUnref>;

// Starts GStreamer once per process; its own messages pass mask (the first caller's).
void ensureGstreamer(std::shared_ptr<const SecretMask> mask);

}  // namespace streamhop
