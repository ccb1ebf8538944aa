// A stand-in for the property module that counts every call of its host entry points and
// forwards each to the real module, which it opens with dlopen from LPSIM_REAL_MODULE. lpsim
// loads it with --module as it would the module; at exit it appends "LM55IF_<name> <calls>" for
// every entry point to the file LPSIM_COUNT_FILE. It exports what lpsim looks up: the handshake
// and the host entry points.
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "localprops/host_abi.h"

namespace {

enum Index {
#define LPSIM_COUNTER_INDEX(name) k##name,
  LP_ENTRY_POINTS(LPSIM_COUNTER_INDEX)
#undef LPSIM_COUNTER_INDEX
      kEntries
};

constexpr const char* kNames[kEntries] = {
#define LPSIM_COUNTER_NAME(name) "LM55IF_" #name,
    LP_ENTRY_POINTS(LPSIM_COUNTER_NAME)
#undef LPSIM_COUNTER_NAME
};

// The real module, opened at the first call; a stand-in without it cannot forward and stops.
void* real_module() {
  static void* handle = [] {
    const char* path = std::getenv("LPSIM_REAL_MODULE");
    void* h = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!h) {
      std::fprintf(stderr, "entry-point counter: cannot open LPSIM_REAL_MODULE (%s)\n", path ? dlerror() : "not set");
      std::abort();
    }
    return h;
  }();
  return handle;
}

template <class Fn>
Fn real(const char* name) {
  void* p = dlsym(real_module(), name);
  if (!p) {
    std::fprintf(stderr, "entry-point counter: the real module does not export %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Fn>(p);
}

// The calls counted, written out when the program ends.
struct Counts {
  std::array<long, kEntries> calls{};
  ~Counts() {
    const char* path = std::getenv("LPSIM_COUNT_FILE");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
      for (int i = 0; i < kEntries; ++i) std::fprintf(f, "%s %ld\n", kNames[i], calls[static_cast<std::size_t>(i)]);
      std::fclose(f);
    }
  }
};
Counts counts;

template <int I>
void forward(double* in, const int64_t* in_sizes, double* out, const int64_t* out_sizes, const int64_t* in_offsets,
             const int64_t* out_offsets, int64_t* status, const int64_t* record, double* state, const int64_t* r10,
             double* derivs, const int64_t* ld, const int64_t* r13, const int64_t* phase) {
  static LM55IF_Procedure* const target = real<LM55IF_Procedure*>(kNames[I]);
  ++counts.calls[static_cast<std::size_t>(I)];
  target(in, in_sizes, out, out_sizes, in_offsets, out_offsets, status, record, state, r10, derivs, ld, r13, phase);
}

}  // namespace

extern "C" {

LP_EXPORT int32_t WXInitialize(const DLLInitializationData* record) {
  return real<int32_t (*)(const DLLInitializationData*)>("WXInitialize")(record);
}
LP_EXPORT DLLInitializationData* GetDLLInitializationData(void) {
  return real<DLLInitializationData* (*)()>("GetDLLInitializationData")();
}
LP_EXPORT int32_t RegisterDummyOptionsHandler(ZRVOptionsHandler* handler) {
  return real<int32_t (*)(ZRVOptionsHandler*)>("RegisterDummyOptionsHandler")(handler);
}

#define LPSIM_COUNTER_EXPORT(name)                                                                                   \
  LP_EXPORT void LM55IF_##name(double* in, const int64_t* in_sizes, double* out, const int64_t* out_sizes,           \
                               const int64_t* in_offsets, const int64_t* out_offsets, int64_t* status,              \
                               const int64_t* record, double* state, const int64_t* r10, double* derivs,            \
                               const int64_t* ld, const int64_t* r13, const int64_t* phase) {                       \
    forward<k##name>(in, in_sizes, out, out_sizes, in_offsets, out_offsets, status, record, state, r10, derivs, ld, \
                     r13, phase);                                                                                    \
  }
LP_ENTRY_POINTS(LPSIM_COUNTER_EXPORT)
#undef LPSIM_COUNTER_EXPORT

}  // extern "C"
