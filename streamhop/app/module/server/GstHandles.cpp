#include "app/module/server/GstHandles.h"

#include <mutex>

namespace streamhop {
namespace {

// GLib's and GStreamer's own messages (libnice's included) can quote a TURN URI with its
// password: they reach standard error only through the relay's masked console.
void maskedGLibLog(const gchar* domain, GLogLevelFlags level, const gchar* message,
                   gpointer console) {
  if ((level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) != 0) return;
  static_cast<Console*>(console)->printError(QString::fromUtf8(domain ? domain : "GLib") +
                                             QStringLiteral(": ") + QString::fromUtf8(message));
}

void maskedGstLog(GstDebugCategory* category, GstDebugLevel level, const gchar*, const gchar*, gint,
                  GObject*, GstDebugMessage* message, gpointer console) {
  static_cast<Console*>(console)->printError(
      QStringLiteral("%1 %2: %3")
          .arg(QString::fromUtf8(gst_debug_level_get_name(level)),
               QString::fromUtf8(gst_debug_category_get_name(category)),
               QString::fromUtf8(gst_debug_message_get(message))));
}

}  // namespace

void ensureGstreamer(std::shared_ptr<const SecretMask> mask) {
  static std::once_flag started;
  std::call_once(started, [&mask] {
    // Lives for the process: GLib may log from any thread until the end.
    static Console console(std::move(mask));
    g_log_set_default_handler(maskedGLibLog, &console);
    gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(maskedGstLog, &console, nullptr);
    gst_init(nullptr, nullptr);
  });
}

}  // namespace streamhop
