// A shared library carrying the version note, loaded by the library loader's tests. It also
// gives a table of entry points as the program's modules do.
extern "C" __attribute__((visibility("default"))) int qv_stamped_library_answer() { return 42; }

struct StampedTable {
  int version;
  int answer;
};

extern "C" __attribute__((visibility("default"))) const StampedTable* qv_stamped_library_table() {
  static const StampedTable table{3, 42};
  return &table;
}
