#pragma once

namespace veyrun::bench {

// Without a display, runs this program again under a private Xvfb server (xvfb-run -a) and
// does not return; with one, or already inside that run, returns at once.
void rerunUnderXvfbWithoutDisplay(int argc, char** argv);

}  // namespace veyrun::bench
