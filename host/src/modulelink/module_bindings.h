// Typed packed-call bindings of the module's entry points that the host calls: one struct per
// entry point, laying out its arguments in the procedure's order once, with a named handle for
// every input and output (and so for every derivative row and column).
#pragma once

#include <string>
#include <vector>

#include "modulelink/module_loader.h"
#include "modulelink/packed_call.h"
#include "properties/stage_properties.h"
#include "properties/tally.h"

namespace lpsim {

class TerminalMessageSink;

// The module failed a call (status 4): names the procedure and what the module said.
[[noreturn]] void throw_module_failure(const std::string& procedure, const TerminalMessageSink* sink);

// What every binding holds: the laid-out call, the entry point and its name for messages.
struct Binding {
  Binding(const Module& module, Entry e, const char* host_name, const char* needed_for);
  PackedCall call;
  LM55IF_Procedure* entry;
  std::string procedure;  // "pKValues (LM55IF_GPP0KX)"
  // A procedure of the same arguments that computes the values alone (SPYKX beside SPYKXD), or
  // null: a call without derivatives is then entry's in call mode 0.
  LM55IF_Procedure* values_entry = nullptr;
  std::string values_procedure;
  // The inputs of the last successful evaluation, whose outputs (and derivatives, when
  // answered_derivatives) the call still holds; empty once forget_answer() says the data set
  // behind them has changed.
  std::vector<double> answered;
  bool answered_derivatives = false;
  void forget_answer() { answered.clear(); }
};

// pKValues: T, P, data set, liquid index -> K(n).
struct KValuesBinding : Binding {
  KValuesBinding(const Module& m, std::size_t n, const char* why);
  RealIn T, P, dataset;
  FixedIn liquid;
  VectorOut K;
};

// pEnth_Mol_Liq: T, x(n), data set, liquid index -> molar enthalpy.
struct LiquidEnthalpyBinding : Binding {
  LiquidEnthalpyBinding(const Module& m, std::size_t n, const char* why);
  RealIn T;
  VectorIn x;
  RealIn dataset;
  FixedIn liquid;
  RealOut h;
};

// pEnth_Mol_Vap: T, P, y(n), data set -> molar enthalpy.
struct VapourEnthalpyBinding : Binding {
  VapourEnthalpyBinding(const Module& m, std::size_t n, const char* why);
  RealIn T, P;
  VectorIn y;
  RealIn dataset;
  RealOut h;
};

// pDens_Mass_Liq: T, data set, liquid index -> mass density.
struct LiquidDensityBinding : Binding {
  LiquidDensityBinding(const Module& m, const char* why);
  RealIn T, dataset;
  FixedIn liquid;
  RealOut rho;
};

// pDens_mole_vap: T, P, data set -> molar density.
struct VapourDensityBinding : Binding {
  VapourDensityBinding(const Module& m, const char* why);
  RealIn T, P, dataset;
  RealOut rho;
};

// pMolweight: z(n), data set -> molar weight.
struct MolWeightBinding : Binding {
  MolWeightBinding(const Module& m, std::size_t n, const char* why);
  VectorIn z;
  RealIn dataset;
  RealOut M;
};

// pyKx (SPYKXL): y, x, E, s, T, P, component id, data set, liquid index -> residual of one
// component; an equilibrium stage (E = 1, s = 0).
struct LocalStageBinding : Binding {
  LocalStageBinding(const Module& m, const char* why);
  RealIn y, x, E, s;
  RealIn yin;  // the entering vapour, in the Murphree form only
  RealIn T, P;
  FixedIn id;
  RealIn dataset;
  FixedIn liquid;
  RealOut r;

 protected:
  // The stage relation's layout at the entry point e; with the entering vapour yin after s for
  // the Murphree form.
  LocalStageBinding(const Module& m, Entry e, const char* host_name, bool murphree, const char* why);
};

// SPYKXD: y(n), x(n), E(n), s, T, P, phase option -> r(n); an equilibrium stage, vapour-liquid
// K-values (blank option). Its values alone come from SPYKX, which takes the same arguments.
struct RigorousStageBinding : Binding {
  RigorousStageBinding(const Module& m, std::size_t n, const char* why);
  VectorIn y, x, E;
  RealIn s;
  VectorIn yin;  // the entering vapour, in the Murphree form only
  RealIn T, P;
  FixedIn option;
  VectorOut r;

 protected:
  // e: the form with derivatives, values: the value-only procedure of the same arguments.
  RigorousStageBinding(const Module& m, Entry e, Entry values, const char* host_name, const char* values_name,
                       bool murphree, std::size_t n, const char* why);
};

// pFlash2_par: T, P, x(n), y(n), L, then the host variables it overwrites with the fresh models'
// values at the state (K(n), hL, hV, rhoL, rhoV, MWL, MWV), then the relaxation switch -> data
// set number.
struct Flash2Binding : Binding {
  Flash2Binding(const Module& m, std::size_t n, bool k_relaxation, const char* why);
  RealIn T, P;
  VectorIn x, y;
  RealIn L;
  VectorIn K;
  RealIn hL, hV, rhoL, rhoV, mwL, mwV;
  FixedIn relaxation;
  RealOut dataset;
};

// Calls a binding in call mode 4 (values and derivatives) with the host's state vector (null for
// none), counting the call; a failure is a PropertyError with the module's message.
void call_for_derivatives(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters,
                          double* state);
// The same with or without derivatives: without, the binding's value-only procedure where it
// has one, else its entry point in call mode 0 (the derivative array is then left as it was).
void call_in_mode(Binding& b, bool derivatives, int64_t host_record, const TerminalMessageSink* sink,
                  PropertyCounters& counters, double* state);
// Calls an evaluation or stage binding, with derivatives (call mode 4) or without.
void evaluate(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters,
              bool derivatives = true);
// The same, unless the binding's inputs are those it last answered (and its answer has not been
// forgotten, and held derivatives where they are asked): the outputs it holds are then already
// the call's.
void evaluate_unless_answered(Binding& b, int64_t host_record, const TerminalMessageSink* sink,
                              PropertyCounters& counters, bool derivatives = true);

// The derivatives of a one-row result by the n entries of a vector input, into d (its storage
// reused).
void row_by(const PackedCall& c, RealOut o, VectorIn a, Vec& d);

}  // namespace lpsim
