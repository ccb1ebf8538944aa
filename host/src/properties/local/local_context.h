// What the local stages of one provider share: the module and the platform's property context,
// the components, the case's fit settings, where the module's messages go and the tally the
// stages count into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modulelink/module_bindings.h"
#include "properties/properties.h"

namespace lpsim {

struct LocalContext {
  const Module& module;
  const int64_t host_record;
  const std::vector<std::string> ids;
  const bool k_relaxation;
  // A converged solve is repeated when a fresh fit's values at its state differ from those of
  // the models it used by more than this (relative; see ModelError).
  const double model_error_limit;
  const TerminalMessageSink* const sink;
  PropertyProvider& provider;  // whose tally the stages count into
  bool datasets_live = false;        // some instance has precalled

  PropertyTally& tally() const { return provider.tally(); }
};

}  // namespace lpsim
