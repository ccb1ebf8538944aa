/*
 * Loads the property module as a shared library, looks up its exports by name and hands out
 * procedure pointers. Absent exports are only noted at loading and become an error when a binding
 * asks for one through entry. The handshake passes the host's record to the module and checks that
 * it was kept.
 */
#include "modulelink/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

namespace lpsim {

namespace {

constexpr const char* kEntryNames[] = {
#define LPSIM_ENTRY_NAME(name) "LM55IF_" #name,
    LP_ENTRY_POINTS(LPSIM_ENTRY_NAME)
#undef LPSIM_ENTRY_NAME
};
// The table is indexed by Entry, so a count that differs from the enumeration stops the build.
static_assert(std::size(kEntryNames) == static_cast<std::size_t>(Entry::count));

template <class Fn>
Fn lookup(void* handle, const char* name, std::vector<std::string>& missing) {
  void* p = dlsym(handle, name);
  // Noted and not thrown, so a module with only some of the procedures still loads.
  if (!p) missing.emplace_back(name);
  return reinterpret_cast<Fn>(p);
}

}  // namespace

const char* entry_name(Entry e) { return kEntryNames[static_cast<std::size_t>(e)]; }

Module::Module(const std::string& path) : path_(path) {
  // RTLD_NOW makes unresolved symbols fail here and not in the middle of a calculation; RTLD_LOCAL
  // keeps the module's symbols out of later lookups by other libraries.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    throw ModuleError("cannot load the property module " + path + ": " + (why ? why : "unknown error") +
                      " (build it, or name it with --module)");
  }
  wx_initialize_ = lookup<int32_t (*)(const DLLInitializationData*)>(handle_, "WXInitialize", missing_);
  get_init_data_ = lookup<DLLInitializationData* (*)()>(handle_, "GetDLLInitializationData", missing_);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    entries_[i] = lookup<LM55IF_Procedure*>(handle_, kEntryNames[i], missing_);
}

Module::~Module() {
  // Left loaded: the module releases nothing at unload, and a second Module on the same path
  // shares the mapping (and the module's state), as in a simulator that loads it once.
}

LM55IF_Procedure* Module::entry(Entry e, const char* needed_for) const {
  LM55IF_Procedure* p = entries_[static_cast<std::size_t>(e)];
  if (!p)
    throw ModuleError(std::string("the property module ") + path_ + " does not export " + entry_name(e) +
                      ", which " + needed_for + " needs");
  return p;
}

std::vector<std::string> Module::missing() const { return missing_; }

void Module::handshake(const DLLInitializationData& record) const {
  if (!wx_initialize_) throw ModuleError("the property module " + path_ + " does not export WXInitialize");
  // Only a return of 1 counts as acceptance.
  if (wx_initialize_(&record) != 1) throw ModuleError("the property module refused the handshake (WXInitialize)");
  if (get_init_data_) {
    const DLLInitializationData* stored = get_init_data_();
    // The two host pointers are compared, not the record's address, so the module may keep its own
    // copy. A module without the getter skips this check.
    if (!stored || stored->printSink != record.printSink || stored->optionsHandler != record.optionsHandler)
      throw ModuleError("the property module did not keep the host's handshake record");
  }
}

}  // namespace lpsim
