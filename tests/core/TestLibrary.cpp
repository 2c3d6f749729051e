// Exports an unmangled function, so GetProcAddress can find it by name.
extern "C" __attribute__((visibility("default"))) int QsTestAnswer() {
    return 42;
}
