// A loadable library with a different export than a plug-in's, for the host's
// "missing export" path.
extern "C" __attribute__((visibility("default"))) void NotAPluginExport() {}
