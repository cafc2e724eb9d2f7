// A loadable module that is not a plug-in: it exports no entry.
extern "C" __attribute__((visibility("default"))) int tessivaneNotAnEntry() { return 0; }
