// Loads liblocalprops.so at run time and resolves its procedures by name, as a simulator does
// with a property module it was not linked against.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "localprops/host_abi.h"

namespace lpsim {

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every host entry point of the module, in the order of LP_ENTRY_POINTS.
enum class Entry {
#define LPSIM_ENTRY_ENUM(name) name,
  LP_ENTRY_POINTS(LPSIM_ENTRY_ENUM)
#undef LPSIM_ENTRY_ENUM
      count
};

const char* entry_name(Entry e);  // "LM55IF_GPL2PF"

class Module {
 public:
  // Opens the library and looks up every handshake export and every entry point; names it does
  // not export are remembered and reported when they are needed.
  explicit Module(const std::string& path);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& path() const { return path_; }

  // The entry point, or a ModuleError naming it and what needed it.
  LM55IF_Procedure* entry(Entry e, const char* needed_for) const;
  bool has(Entry e) const { return entries_[static_cast<std::size_t>(e)] != nullptr; }
  std::vector<std::string> missing() const;

  // WXInitialize with the host's record; a ModuleError when the module refuses it.
  void handshake(const DLLInitializationData& record) const;

 private:
  void* handle_ = nullptr;
  std::string path_;
  std::array<LM55IF_Procedure*, static_cast<std::size_t>(Entry::count)> entries_{};
  int32_t (*wx_initialize_)(const DLLInitializationData*) = nullptr;
  DLLInitializationData* (*get_init_data_)() = nullptr;
  std::vector<std::string> missing_;
};

}  // namespace lpsim
