/*
 * Ties the life of the module, the platform's print sink and the property context to one object
 * and runs the case in either mode with them. Construction hands the module its record, then
 * redirects the platform's messages, then opens the context that the providers work on. Each run
 * builds its own provider and flowsheet, integrates, and returns the result with the platform
 * calls and time it used. Warnings from the case and from all runs gather in one list without
 * repeats.
 */
#include "app/session.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/warnings.h"
#include "properties/local/local_properties.h"
#include "properties/rigorous/rigorous_properties.h"
#include "thermoplatform/context.h"

namespace lpsim {

namespace {

// The line is printed by its given length, so it need not end in a null character. The hook runs
// first, before anything is written to the terminal.
void platform_line(void* user, const char* line, int64_t length) {
  auto* sink = static_cast<TerminalMessageSink*>(user);
  if (sink && sink->before_print) sink->before_print();
  std::fprintf(stderr, "platform:      %.*s\n", static_cast<int>(length), line);
}

}  // namespace

std::string platform_component_id(std::string_view id) {
  const char* known = tp_database_component_id(tp_database_component_find(std::string(id).c_str()));
  return known ? known : "";
}

std::vector<std::string> platform_component_ids() {
  std::vector<std::string> ids;
  const int64_t count = tp_database_component_count();
  for (int64_t i = 1; i <= count; ++i)
    if (const char* id = tp_database_component_id(i)) ids.emplace_back(id);
  return ids;
}

Session::Session(const Case& c, const std::string& module_path, bool quiet) : case_(c), options_(c.solver) {
  sink_.set_quiet(quiet);
  module_ = std::make_unique<Module>(module_path);
  record_.version = 3;
  record_.printSink = &sink_;
  record_.optionsHandler = &options_;
  record_.serviceProvider = &services_;
  module_->handshake(record_);
  // The platform now holds the address of sink_, which is why the destructor takes the
  // registration back.
  tp_set_print_sink(&platform_line, &sink_);

  // These pointers borrow the strings of c.components, and the definition borrows this vector;
  // both must stay alive until the context has been opened.
  std::vector<const char*> ids;
  for (const auto& id : c.components) ids.push_back(id.c_str());
  TpContextSpec definition{ids.data(), static_cast<int64_t>(ids.size()), c.property_method.c_str(),
                     c.free_water_method.empty() ? nullptr : c.free_water_method.c_str(), nullptr};
  char message[512] = {};
  if (tp_context_open(&definition, &call_record_, message, sizeof message) != TP_OK)
    throw ModuleError(std::string("the platform refused the property context: ") + message);
  context_open_ = true;
  note_warnings(case_warnings(c));
}

void Session::note_warnings(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings)
    if (std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end()) warnings_.push_back(w);
}

// The body runs before the members are destroyed, so the context is closed while the module is
// still loaded.
Session::~Session() {
  if (context_open_) tp_context_close(call_record_);
  tp_set_print_sink(nullptr, nullptr);
}

std::unique_ptr<PropertyProvider> Session::provider(Mode mode) const {
  if (mode == Mode::local)
    return std::make_unique<LocalProvider>(*module_, call_record_, case_.components, case_.solver.k_relaxation,
                                           case_.solver.model_error_limit, &sink_);
  return std::make_unique<RigorousProvider>(*module_, call_record_, case_.n(), &sink_, reuse_rigorous_derivatives_);
}

RunResult Session::run(Mode mode, const Progress& progress) {
  const Clock clock = [this](double t) { options_.set_time(t); };
  // The provider outlives the flowsheet, whose units hold its stage instances.
  const std::unique_ptr<PropertyProvider> props = provider(mode);
  Flowsheet flowsheet;
  build_flowsheet(case_, *props, flowsheet);
  double seconds_before = 0.0, seconds_after = 0.0;
  // The platform's count and seconds run on across runs, so a run's share is the difference of two
  // readings: 500 before and 1700 after make 1200 calls.
  const int64_t calls_before = tp_platform_call_count(&seconds_before);
  PressureWatch pressures(case_, flowsheet);
  // The watch reads the streams as they stand at the newest sample, so it looks before the
  // caller's callback, which may be empty.
  const Progress watched = [&](const RunResult& sofar, double end_s) {
    pressures.observe(sofar);
    if (progress) progress(sofar, end_s);
  };
  IntegratorSettings settings = case_.solver.integrator_settings();
  // Local mode's steps start with the last factorisation while it serves as well as a fresh one;
  // rigorous mode, the reference, factorises at every iteration.
  settings.reuse_factorisation = mode == Mode::local;
  RunResult r = simulate(flowsheet, *props, settings, clock, watched);
  note_warnings(pressures.warnings());
  note_warnings(run_warnings(case_, r));
  r.platform_calls = static_cast<long>(tp_platform_call_count(&seconds_after) - calls_before);
  r.platform_s = seconds_after - seconds_before;
  return r;
}

}  // namespace lpsim
