#include "app/MainCommon.h"

int main(int argc, char* argv[]) {
  return veyrun::runApp(argc, argv, veyrun::Flavor::VEYRUN);
}
