// icu_subset.cpp: what the wasm build's part of ICU needs beyond ICU's own files.
//
// ucase.cpp includes ICU's mutex header, which needs std::mutex, absent from a
// C++ library without threads; ucase.cpp uses nothing from it, so it is compiled
// here with that header marked as already included.
#define UMUTEX_H
#include "ucase.cpp"

// The case mapping asks for the default locale only when the caller names none;
// the library always names the root locale (""), which this also answers.
U_CAPI const char* U_EXPORT2 uloc_getDefault() { return ""; }
