/*
 * Holds the picture paths as two fixed lists, split by format: SVG in one, PNG in the other. The
 * lists are plain text; neither function opens a file or checks that one exists, so a wrong path
 * shows up only where the picture is used.
 */
#include "kavo/generated/KavoAssets.h"

namespace kavo::assets {

const QStringList& vectorImages() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls build nothing. The path is the whole entry: renaming a picture means changing
  // it here and in the QML that refers to it.
  static const QStringList paths{QStringLiteral("assets/images/ic_progress.svg"),
                                 QStringLiteral("assets/images/icon_back.svg"),
                                 QStringLiteral("assets/images/icon_delete.svg"),
                                 QStringLiteral("assets/images/icon_delete_coord.svg"),
                                 QStringLiteral("assets/images/icon_dialog_selected.svg"),
                                 QStringLiteral("assets/images/icon_light_cancle.svg"),
                                 QStringLiteral("assets/images/icon_light_ok.svg"),
                                 QStringLiteral("assets/images/icon_map_layer_button.svg"),
                                 QStringLiteral("assets/images/icon_project_folder.svg"),
                                 QStringLiteral("assets/images/icon_project_selected.svg"),
                                 QStringLiteral("assets/images/icon_project_unselected.svg"),
                                 QStringLiteral("assets/images/icon_select_right.svg"),
                                 QStringLiteral("assets/images/project_sum_bg.svg"),
                                 QStringLiteral("assets/images/icon_satellite_24.svg"),
                                 QStringLiteral("assets/images/icon_gps_24.svg"),
                                 QStringLiteral("assets/images/icon_gps_invalid_24.svg"),
                                 QStringLiteral("assets/images/icon_hdop_24.svg"),
                                 QStringLiteral("assets/images/icon_signal_24.svg"),
                                 QStringLiteral("assets/images/icon_sdcard_24.svg"),
                                 QStringLiteral("assets/images/icon_vdop_24.svg")};
  return paths;
}

// Has the same lifetime as the vector list. The _en and _zh pictures are both listed whatever the
// current language, so choosing between them is left to the code that shows them.
const QStringList& rasterImages() {
  static const QStringList paths{
      QStringLiteral("assets/images/icon_file_export.png"),
      QStringLiteral("assets/images/icon_file_export_success.png"),
      QStringLiteral("assets/images/image_antenna_height_discription_bg.png"),
      QStringLiteral("assets/images/image_antenna_height_discription_en.png"),
      QStringLiteral("assets/images/image_antenna_height_discription_zh.png")};
  return paths;
}

}  // namespace kavo::assets
