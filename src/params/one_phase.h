// The whole call of a parameter procedure that fits one phase of given composition, or pure free
// water, and returns nothing but the data-set number and the status (pLiquid_par, pVapor_par,
// pWat_par and the entropy procedures). Each supplies its table entry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "params/lifecycle.h"

namespace lp::params {

struct OnePhaseProcedure {
  // Its name is also the label of its prints. status_one_on_entry: the procedure sets status 1 on
  // entry; otherwise it leaves the host's status unless something is reported (ReportedStatus).
  ProcedureInfo procedure;
  std::span<const BlockLayout> layout;
  // The work vectors of the host-order and kernel-order mole fractions; none for pure water,
  // which has no composition.
  std::optional<rigorous::Work> host_word = std::nullopt;
  std::optional<rigorous::Work> kernel_word = std::nullopt;
  // SALPAR's results into the blocks, in host units, and the tolerance plan of the blocks.
  void (*to_host)(const rigorous::PlatformCall&, const rigorous::SalparResult&, Params&);
};

// One call: T [degC], P [bar], the composition z of nz entries (nullptr for pure water).
void one_phase_par(const OnePhaseProcedure& d, double T, double P, const double* z, int64_t nz, double* dataset,
                   int64_t* status, const int64_t* host_call_record, double* state, int64_t icall);

}  // namespace lp::params
