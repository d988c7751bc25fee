// A shared library carrying the version note, loaded by the library loader's tests.
extern "C" __attribute__((visibility("default"))) int qv_stamped_library_answer() { return 42; }
