// A library without DBReceive.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
