// One host session: the module loaded and initialised, the platform's property context open for
// the case's components, and the runs in either mode.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "case/case_file.h"
#include "app/options_handler.h"
#include "modulelink/host_services.h"
#include "flowsheet/simulation.h"
#include "modulelink/module_loader.h"
#include "properties/properties.h"

namespace lpsim {

enum class Mode { local, rigorous };

// True when the platform's component database has this id.
bool platform_knows_component(std::string_view id);
// Every component id in the platform's database, in its order.
std::vector<std::string> platform_component_ids();

// One session at a time: the module keeps a single handshake record per process, so a second
// session's handshake replaces the first's print sink and options handler, and they dangle once
// that session ends.
class Session {
 public:
  // quiet: the module's informational messages are not printed (errors still are).
  Session(const Case& c, const std::string& module_path, bool quiet);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  RunResult run(Mode mode, const Progress& progress);
  // A property provider of the mode for this session's context.
  std::unique_ptr<PropertyProvider> provider(Mode mode) const;
  // Rigorous mode: form the pressure and composition differences once per Newton solve.
  void set_reuse_rigorous_derivatives(bool reuse) { reuse_rigorous_derivatives_ = reuse; }

  TerminalMessageSink& sink() { return sink_; }
  const Module& module() const { return *module_; }
  int64_t call_record() const { return call_record_; }

 private:
  const Case& case_;
  TerminalMessageSink sink_;
  CaseOptionsHandler options_;
  NoServicesProvider services_;
  DLLInitializationData record_{};
  std::unique_ptr<Module> module_;
  int64_t call_record_ = 0;
  bool context_open_ = false;
  bool reuse_rigorous_derivatives_ = false;
};

}  // namespace lpsim
