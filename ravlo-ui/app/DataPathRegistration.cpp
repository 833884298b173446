// Part of the shared library only: loading it installs the data path, so a caller of the C
// interface registers nothing. Tests linking the core choose their own factories.
#include "../cloud/DataPath.h"

namespace {

const bool installed = [] {
  ravlo::installDataPath();
  return true;
}();

}  // namespace
