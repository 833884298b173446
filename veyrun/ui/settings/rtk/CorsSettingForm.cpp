/*
 * Connects the module's CORS form model to the scanner's own bloc and leaves fetching and picking
 * mount points to the base class.
 */
#include "ui/settings/rtk/CorsSettingForm.h"

namespace veyrun {

CorsSettingFormState::CorsSettingFormState(Deps given, QObject* parent)
    : CorsFormModel(CorsFormModel::Deps{.control = std::move(given.bloc),
                                        .toasts = given.toasts,
                                        .modal = given.modal,
                                        .openServerAdd = std::move(given.openServerAdd)},
                    parent) {
  // Attached before start(), with the form as parent, so the panel's object is in place when the
  // model starts.
  if (given.makeStatus) setStatus(given.makeStatus(this));
  start();
}

CorsSettingFormState::~CorsSettingFormState() = default;

QString CorsSettingFormState::mountPoint() const {
  return fields().mountPoint().value_or(QString());
}

void CorsSettingFormState::tapMountPoint() {
  selectOrFetch();
}

}  // namespace veyrun
