// Loads the built shared library the way the app does and talks to it through plain C
// function types only; this binary links none of the library's code.
#include <dlfcn.h>
#include <elf.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "BuildPath.h"
#include "ScopedState.h"

namespace {

// The library's whole public surface. Names must match the exported symbols letter for letter, and
// a set lets them be compared directly with what the symbol table yields.
const std::set<std::string> exports{"apiOpenWindow",          "apiCloseWindow",
                                    "apiPushCloudData",       "apiPushCompressCloudData",
                                    "apiPushPoseData",        "apiPushComposeData",
                                    "apiResetView",           "apiResetGlobalView",
                                    "apiSetPointSize",        "apiGetPointSize",
                                    "apiSetDimension",        "apiGetDimension",
                                    "apiSetRoamingMode",      "apiGetRoamingMode",
                                    "apiSetWorkMode",         "apiGetWorkMode",
                                    "apiSetRenderMode",       "apiGetRenderMode",
                                    "apiSetColorMode",        "apiGetColorMode",
                                    "apiMarkCurrentPos",      "apiGetCurrentPos",
                                    "apiRemoveMarkPoint",     "apiHighLightMarkPoint",
                                    "apiGetMarkPoints",       "apiSetMarkPointSize",
                                    "apiGetMarkPointSize",    "apiSetCloudResolutions",
                                    "apiGetCloudResolutions", "apiSetRenderCacheSize",
                                    "apiGetRenderCacheSize",  "apiGetSavaLasDataState",
                                    "apiStartSaveLasData",    "apiStopSaveLasData",
                                    "apiSetCachePath",        "apiClearAllCloud"};

// Gives each test a freshly opened handle. Members are constructed before SetUp runs, so the
// display variables are saved before they are unset.
class AbiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display: apiOpenWindow must come back at once.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // RTLD_NOW resolves undefined functions during loading, so a missing dependency fails here and
    // not at some later call. RTLD_LOCAL keeps the symbols out of global lookup, which is why bind
    // searches through the handle.
    handle = ::dlopen(RAVLO_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when the handle may still be null.
    if (handle != nullptr) {
      ::dlclose(handle);
    }
  }

  // Gives an exported name a callable type. C symbols carry no type information, so nothing can
  // check Signature: it has to agree with the export's real parameters and result.
  template <class Signature>
  Signature* bind(const char* name) {
    void* symbol = ::dlsym(handle, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Signature*>(symbol);
  }

  // SetUp takes the display away; the tests after these find it again.
  const veyrun_test::Restorer displayKept = veyrun_test::keepEnvironment("DISPLAY");
  const veyrun_test::Restorer waylandKept = veyrun_test::keepEnvironment("WAYLAND_DISPLAY");
  void* handle = nullptr;
};

// Presence needs no signature, so dlsym is called directly. EXPECT lets the loop go on and name
// each missing export in one run.
TEST_F(AbiTest, ResolvesAllThirtySixExports) {
  for (const std::string& name : exports) {
    EXPECT_NE(::dlsym(handle, name.c_str()), nullptr) << name;
  }
}

// The steps share one loaded library and its state, so order counts: defaults are read before the
// setters change them.
TEST_F(AbiTest, TheAppsTwentyNineBindingsBehaveAsWithoutWindow) {
  using Void = void();
  using Push = bool(std::uint8_t*, int);
  using Path = bool(char*, int);
  using PathVoid = void(char*, int);
  using SetU = void(unsigned int);
  using GetU = unsigned int();

  // Closing comes first on purpose: it has to be harmless when no window was ever opened.
  bind<Void>("apiCloseWindow")();
  bind<Void>("apiOpenWindow")();
  bind<Void>("apiClearAllCloud")();
  std::vector<std::uint8_t> payload(70, 0);
  for (const char* push :
       {"apiPushCloudData", "apiPushCompressCloudData", "apiPushPoseData", "apiPushComposeData"}) {
    EXPECT_FALSE(bind<Push>(push)(payload.data(), 70)) << push;
  }
  // The signature takes a plain char*, so the path lives in a writable array, and its length is
  // passed separately.
  char path[] = "/nonexistent-cache-root";
  EXPECT_FALSE(bind<Path>("apiSetCachePath")(path, static_cast<int>(std::strlen(path))));
  char las[] = "out.las";
  // The library's own recorder runs without a window; it writes nothing until a cloud comes.
  bind<PathVoid>("apiStartSaveLasData")(las, 7);
  // Recording counts as on from the start call, before any cloud has come, until the stop call.
  EXPECT_TRUE(bind<bool()>("apiGetSavaLasDataState")());
  bind<Void>("apiStopSaveLasData")();
  EXPECT_FALSE(bind<bool()>("apiGetSavaLasDataState")());
  EXPECT_FALSE(bind<bool(float, float)>("apiSetCloudResolutions")(2.0f, 0.25f));
  // Starting from -1 tells an untouched output from one written as zero: the resolutions stay at
  // -1, while the position further down is written as 0.
  float global = -1;
  float search = -1;
  bind<void(float*, float*)>("apiGetCloudResolutions")(&global, &search);
  EXPECT_EQ(global, -1.0f);
  EXPECT_EQ(search, -1.0f);
  float x = -1;
  float y = -1;
  float z = -1;
  bind<void(float*, float*, float*)>("apiGetCurrentPos")(&x, &y, &z);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 0.0f);
  // There is no result to check; the call only has to return.
  bind<SetU>("apiMarkCurrentPos")(3);

  EXPECT_EQ(bind<float()>("apiGetPointSize")(), 1.0f);
  // The new value differs from the default, so a setter that did nothing would be noticed.
  bind<void(float)>("apiSetPointSize")(2.5f);
  EXPECT_EQ(bind<float()>("apiGetPointSize")(), 2.5f);
  EXPECT_EQ(bind<int()>("apiGetRenderCacheSize")(), 64);
  bind<void(int)>("apiSetRenderCacheSize")(128);
  EXPECT_EQ(bind<int()>("apiGetRenderCacheSize")(), 128);

  struct Pair {
    const char* set;
    const char* get;
    unsigned int initial;
    unsigned int value;
  };
  // Roaming is the one mode that starts at 1, so its test value is 0; each pair needs a value
  // unlike its initial one.
  for (const Pair& pair : {Pair{"apiSetColorMode", "apiGetColorMode", 0, 2},
                           Pair{"apiSetDimension", "apiGetDimension", 0, 1},
                           Pair{"apiSetRenderMode", "apiGetRenderMode", 0, 1},
                           Pair{"apiSetRoamingMode", "apiGetRoamingMode", 1, 0},
                           Pair{"apiSetWorkMode", "apiGetWorkMode", 0, 1}}) {
    EXPECT_EQ(bind<GetU>(pair.get)(), pair.initial) << pair.get;
    bind<SetU>(pair.set)(pair.value);
    EXPECT_EQ(bind<GetU>(pair.get)(), pair.value) << pair.get;
  }
}

// The defined global symbols of the file's dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  std::set<std::string> names;
  // Protects the header copy below. A file that is absent or too short gives an empty set, which
  // then fails the comparison with the expected names.
  if (bytes.size() < sizeof(Elf64_Ehdr)) {
    return names;
  }
  // The parser reads 64-bit ELF structures only and finds the symbols through the section headers,
  // so the library has to keep those. Copying with memcpy avoids reading a structure through a
  // misaligned pointer.
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, sizeof(Elf64_Shdr) * header.e_shnum);
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNSYM) {
      continue;
    }
    // For a symbol table, sh_link is the index of the string section its names are stored in; at()
    // throws if that index is out of range.
    const Elf64_Shdr& strings = sections.at(section.sh_link);
    // An entry takes 24 bytes, so a section of 240 bytes yields ten symbols, and an incomplete
    // tail would be ignored.
    for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof(symbol));
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      // Undefined entries are imports from other libraries, and local ones can't be bound from
      // outside. Weak definitions count because a caller can resolve them just like global ones.
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) {
        continue;
      }
      // st_name is an offset into the string section, where the name ends at its zero byte.
      names.insert(bytes.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

// Equality works both ways: a missing export fails, and so does an extra one, such as a C++
// function left with default visibility.
TEST(AbiSymbolTableTest, ExportsExactlyTheApiNames) {
  EXPECT_EQ(definedDynamicSymbols(RAVLO_UI_LIBRARY), exports);
}

}  // namespace
