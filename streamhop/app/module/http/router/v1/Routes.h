#pragma once

#include <QHttpServer>

#include "app/module/http/WebAccessPolicy.h"
#include "app/module/http/controller/config/ConfigController.h"
#include "app/module/http/controller/stream/StreamController.h"

namespace streamhop::v1 {

// Web mode's routes, all under the root and POST only: any other method or path gets the
// framework's unknown-route reply. A request the policy refuses gets 403 or 415 and never
// reaches a controller.
void RegisterRoutes(QHttpServer& server, ConfigController& config, StreamController& stream,
                    const WebAccessPolicy& access);

}  // namespace streamhop::v1
