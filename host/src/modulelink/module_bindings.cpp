/*
 * Lays out the calls of the flash, property and stage procedures and runs them. A constructor
 * resolves its entry point, adds the arguments in the procedure's order and keeps a handle for
 * each. The calls all pass through call_in_mode, which chooses procedure and mode, counts, and
 * turns a failed status into an exception. On top of it, evaluate remembers the inputs it
 * answered, so that evaluate_unless_answered can skip a repeated call.
 */
#include "modulelink/module_bindings.h"

#include "modulelink/host_services.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

// The liquid index given to each procedure here that asks for one; it is fixed at layout.
constexpr int64_t kLiquid1 = 1;

}  // namespace

void throw_module_failure(const std::string& procedure, const TerminalMessageSink* sink) {
  std::string m = "the module's " + procedure + " failed (status 4)";
  // The sink may be null or may not have seen an error yet; the message then names the procedure
  // alone.
  if (sink && !sink->last_error().empty()) m += ": " + sink->last_error();
  throw PropertyError(m);
}

Binding::Binding(const Module& module, Entry e, const char* host_name, const char* needed_for)
    : entry(module.entry(e, needed_for)), procedure(std::string(host_name) + " (" + entry_name(e) + ")") {}

KValuesBinding::KValuesBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPP0KX, "pKValues", why) {
  T = call.real();
  P = call.real();
  dataset = call.real();
  liquid = call.integer(kLiquid1);
  K = call.out_vector(n);
  call.derivatives();
}

LiquidEnthalpyBinding::LiquidEnthalpyBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPPLEX, "pEnth_Mol_Liq", why) {
  T = call.real();
  x = call.vector(n);
  dataset = call.real();
  liquid = call.integer(kLiquid1);
  h = call.out_scalar();
  call.derivatives();
}

VapourEnthalpyBinding::VapourEnthalpyBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPPVEX, "pEnth_Mol_Vap", why) {
  T = call.real();
  P = call.real();
  y = call.vector(n);
  dataset = call.real();
  h = call.out_scalar();
  call.derivatives();
}

LiquidDensityBinding::LiquidDensityBinding(const Module& m, const char* why)
    : Binding(m, Entry::GPPLDX, "pDens_Mass_Liq", why) {
  T = call.real();
  dataset = call.real();
  liquid = call.integer(kLiquid1);
  rho = call.out_scalar();
  call.derivatives();
}

VapourDensityBinding::VapourDensityBinding(const Module& m, const char* why)
    : Binding(m, Entry::GPPVMX, "pDens_mole_vap", why) {
  T = call.real();
  P = call.real();
  dataset = call.real();
  rho = call.out_scalar();
  call.derivatives();
}

MolWeightBinding::MolWeightBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPP0WX, "pMolweight", why) {
  z = call.vector(n);
  dataset = call.real();
  M = call.out_scalar();
  call.derivatives();
}

LocalStageBinding::LocalStageBinding(const Module& m, const char* why)
    : LocalStageBinding(m, Entry::SPYKXL, "pyKx", false, why) {}

LocalStageBinding::LocalStageBinding(const Module& m, Entry e, const char* host_name, bool murphree, const char* why)
    : Binding(m, e, host_name, why) {
  y = call.real();
  x = call.real();
  // Efficiency 1 and s = 0 are the starting values, which make this an equilibrium stage until a
  // caller sets others.
  E = call.real(1.0);
  s = call.real(0.0);
  // Without the Murphree form yin is not part of the call, and its handle must not be used.
  if (murphree) yin = call.real();
  T = call.real();
  P = call.real();
  id = call.text("");
  dataset = call.real();
  liquid = call.integer(kLiquid1);
  r = call.out_scalar();
  call.derivatives();
}

RigorousStageBinding::RigorousStageBinding(const Module& m, std::size_t n, const char* why)
    : RigorousStageBinding(m, Entry::SPYKXD, Entry::SPYKX, "SPYKXD", "SPYKX", false, n, why) {}

RigorousStageBinding::RigorousStageBinding(const Module& m, Entry e, Entry values, const char* host_name,
                                           const char* values_name, bool murphree, std::size_t n, const char* why)
    : Binding(m, e, host_name, why) {
  // Resolved at construction, so a module without the value-only procedure is refused here, even
  // if only derivatives would be asked for later.
  values_entry = m.entry(values, why);
  values_procedure = std::string(values_name) + " (" + entry_name(values) + ")";
  y = call.vector(n);
  x = call.vector(n);
  E = call.vector(n);
  // A vector input gets its starting values separately: ones, as in the local form.
  call.set(E, Vec::Ones(idx(n)));
  s = call.real(0.0);
  if (murphree) yin = call.vector(n);
  T = call.real();
  P = call.real();
  option = call.text("");
  r = call.out_vector(n);
  call.derivatives();
}

Flash2Binding::Flash2Binding(const Module& m, std::size_t n, bool k_relaxation, const char* why)
    : Binding(m, Entry::GPL2PF, "pFlash2_par", why) {
  T = call.real();
  P = call.real();
  x = call.vector(n);
  y = call.vector(n);
  L = call.real();
  K = call.vector(n);
  hL = call.real();
  hV = call.real();
  rhoL = call.real();
  rhoV = call.real();
  mwL = call.real();
  mwV = call.real();
  relaxation = call.integer(k_relaxation ? 1 : 0);
  // The data-set number is the only registered output; K to mwV remain input arguments although
  // the procedure writes to them.
  dataset = call.out_scalar();
}

void call_for_derivatives(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters,
                          double* state) {
  call_in_mode(b, true, host_record, sink, counters, state);
}

void call_in_mode(Binding& b, bool derivatives, int64_t host_record, const TerminalMessageSink* sink,
                  PropertyCounters& counters, double* state) {
  int64_t status = LP_STATUS_OK;
  // With derivatives the main entry is called in any case. Without them a binding that has a
  // values_entry uses it, and one that has none calls its main entry in values mode.
  const bool value_procedure = !derivatives && b.values_entry;
  b.call.call(value_procedure ? b.values_entry : b.entry, status, host_record, state,
              derivatives ? LP_MODE_VALUES_AND_DERIVATIVES : LP_MODE_VALUES);
  ++counters.evaluations;
  if (!derivatives) ++counters.value_only_evaluations;
  // Only the rigorous stage bindings set values_entry, so it also serves here to tell them from
  // the rest.
  if (b.values_entry) ++(derivatives ? counters.rigorous_stage_derivative_calls : counters.rigorous_stage_value_calls);
  // The counters above already include a failed call, and the message names the procedure that was
  // really called.
  if (status == LP_STATUS_FAILED) throw_module_failure(value_procedure ? b.values_procedure : b.procedure, sink);
}

void evaluate(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters,
              bool derivatives) {
  // Forgotten before the call, because a throw would otherwise leave old inputs paired with
  // outputs that may be half overwritten.
  b.forget_answer();
  call_in_mode(b, derivatives, host_record, sink, counters, nullptr);
  // Reached only on success. The state vector passed above is null, so a procedure that needs one
  // has to go through call_in_mode.
  b.answered = b.call.inputs();
  b.answered_derivatives = derivatives;
}

void evaluate_unless_answered(Binding& b, int64_t host_record, const TerminalMessageSink* sink,
                              PropertyCounters& counters, bool derivatives) {
  // The comparison is exact, so the smallest change in T calls again. An answer with derivatives
  // also serves a request for values, but one with values only does not serve a request for
  // derivatives. The data set's number is compared, not its content, hence forget_answer.
  if (!b.answered.empty() && b.answered == b.call.inputs() && (b.answered_derivatives || !derivatives)) return;
  evaluate(b, host_record, sink, counters, derivatives);
}

void row_by(const PackedCall& c, RealOut o, VectorIn a, Vec& d) {
  // Resized to the vector's length, so d may arrive with any size; entry j is the derivative of o
  // by a's element j.
  d.resize(idx(a.n));
  for (std::size_t j = 0; j < a.n; ++j) d[idx(j)] = c.d(o, a, j);
}

}  // namespace lpsim
