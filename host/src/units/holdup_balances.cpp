/*
 * Writes the rows that drums share, whatever their number of phases: a balance for each component,
 * one of internal energy and one of volume, all with their derivatives. Each row sums over the
 * phase descriptions handed in, where a phase leaves either in proportion to its own amount or
 * through the valve by the pressure. The component and energy rows also store the holdups they
 * compute.
 */
#include "units/holdup_balances.h"

namespace lpsim {

namespace {

// The phase's outflow [kmol/s]: k M, or through the vessel's valve.
double flow_of(const BalanceDrum& d, const BalancePhase& p) { return p.valve ? d.vessel->vapour_flow(d.P) : p.k * p.M; }

void component_rows(UnitEquations& eq, const BalanceDrum& d, std::span<const BalancePhase> phases,
                    const Stream& in, VecRef held) {
  const double a = eq.rate(), fs = d.flow_scale, F = in.flow.value;
  Derivatives dN;
  for (std::size_t i = 0; i < d.n; ++i) {
    double N = 0.0, out = 0.0;
    for (std::size_t q = 0; q < phases.size(); ++q) {
      N += phases[q].M * phases[q].z_of(i);
      out += flow_of(d, phases[q]) * phases[q].z_of(i);
    }
    held[idx(i)] = N;
    // dN_i: by each phase's mole fraction and amount.
    dN.clear();
    // When the equations do not read these derivatives, the empty span skips the loop and dN stays
    // empty.
    for (const BalancePhase& p : eq.reads_holdup_derivatives() ? phases : std::span<const BalancePhase>()) {
      if (p.composition != kNoComponent && i != p.absent) dN.emplace_back(p.composition + i, p.M);
      dN.emplace_back(p.holdup, p.z_of(i));
    }
    const double z = in.z[i].value;
    eq.residual(i, (eq.accumulation(i, N, dN) - F * z + out) / fs);
    for (std::size_t q = 0; q < phases.size(); ++q) {
      const BalancePhase& p = phases[q];
      const double L = flow_of(d, p), c = p.z_of(i);
      // A mole fraction acts through the stored amount and through the outflow: a = 0.1, M = 10
      // and k = 0.01 give 0.1 * 10 + 0.1 = 1.1 before scaling. An absent component gets no entry,
      // because its value is held at 0 whatever the unknown says.
      if (p.composition != kNoComponent && i != p.absent) eq.add(i, p.composition + i, (a * phases[q].M + L) / fs);
      if (p.composition != kNoComponent || i == p.pure) eq.add(i, p.holdup, (a + (p.valve ? 0.0 : p.k)) * c / fs);
      // A valve's flow follows the pressure and not the phase's amount, so k is left out of the
      // holdup's term and P gets one here.
      if (p.valve) eq.add(i, d.iP, d.vessel->vapour_valve_kmol_per_s_bar * c / fs);
    }
    // The inlet term F z by the product rule, over the unknowns its stream lists.
    eq.add(i, in.flow.d, -z / fs);
    eq.add(i, in.z[i].d, -F / fs);
  }
}

// dU by T, P, the phases' mole fractions and amounts, U = sum M h - P V.
Derivatives internal_energy_derivatives(const BalanceDrum& d, std::span<const BalancePhase> phases) {
  double dT = 0.0, dP = -kGJ_per_bar_m3 * d.vessel->volume_m3;
  Derivatives dU;
  for (const BalancePhase& p : phases) {
    dT += p.M * p.h->dT;
    dP += p.M * p.h->dP;
    if (p.composition != kNoComponent)
      for (std::size_t j = 0; j < d.n; ++j)
        if (j != p.absent) dU.emplace_back(p.composition + j, p.M * p.h->dz[idx(j)]);
    dU.emplace_back(p.holdup, p.h->value);
  }
  dU.emplace_back(d.iT, dT);
  dU.emplace_back(d.iP, dP);
  return dU;
}

void energy_row(UnitEquations& eq, const BalanceDrum& d, std::span<const BalancePhase> phases,
                const Stream& in, VecRef held) {
  const double a = eq.rate(), es = d.energy_scale, F = in.flow.value, hF = in.h.value;
  const double Vd = d.vessel->volume_m3;
  // Taking off P V turns the phases' enthalpy into internal energy: 20 bar in 10 m3 is 0.02 GJ.
  double U = -kGJ_per_bar_m3 * d.P * Vd, out = 0.0, dT = 0.0, dP = -a * kGJ_per_bar_m3 * Vd;
  for (std::size_t q = 0; q < phases.size(); ++q) {
    const Scalar& h = *phases[q].h;
    const double L = flow_of(d, phases[q]);
    U += phases[q].M * h.value;
    out += L * h.value;
    dT += (a * phases[q].M + L) * h.dT;
    dP += (a * phases[q].M + L) * h.dP + (phases[q].valve ? d.vessel->vapour_valve_kmol_per_s_bar * h.value : 0.0);
  }
  held[idx(d.n)] = U;
  const std::size_t e = d.n;
  const Derivatives dU = eq.reads_holdup_derivatives() ? internal_energy_derivatives(d, phases) : Derivatives();
  eq.residual(e, (eq.accumulation(d.n, U, dU) - F * hF - d.duty + out) / es);
  eq.add(e, d.iT, dT / es);
  eq.add(e, d.iP, dP / es);
  for (std::size_t q = 0; q < phases.size(); ++q) {
    const BalancePhase& p = phases[q];
    const double L = flow_of(d, p);
    if (p.composition != kNoComponent)
      for (std::size_t j = 0; j < d.n; ++j)
        if (j != p.absent) eq.add(e, p.composition + j, (a * phases[q].M + L) * p.h->dz[idx(j)] / es);
    eq.add(e, p.holdup, (a + (p.valve ? 0.0 : p.k)) * p.h->value / es);
  }
  // Applies only to a drum that solves for its duty; negative because the residual subtracts the
  // duty.
  if (d.duty_unknown != kNoComponent) eq.add(e, d.duty_unknown, -d.duty_per_unknown / es);
  eq.add(e, in.flow.d, -hF / es);
  eq.add(e, in.h.d, -F / es);
}

void volume_row(UnitEquations& eq, const BalanceDrum& d, std::span<const BalancePhase> phases,
                std::size_t row) {
  const double Vd = d.vessel->volume_m3;
  double filled = 0.0, dT = 0.0, dP = 0.0;
  for (std::size_t q = 0; q < phases.size(); ++q) {
    filled += phases[q].M * phases[q].v->value;
    dT += phases[q].M * phases[q].v->dT;
    dP += phases[q].M * phases[q].v->dP;
  }
  // Relative to the vessel: 9.5 m3 filled of 10 gives -0.05. The row has no accumulation term, so
  // the phases must fill the vessel at every solution.
  eq.residual(row, (filled - Vd) / Vd);
  eq.add(row, d.iT, dT / Vd);
  eq.add(row, d.iP, dP / Vd);
  for (std::size_t q = 0; q < phases.size(); ++q) {
    const BalancePhase& p = phases[q];
    if (p.composition != kNoComponent)
      for (std::size_t j = 0; j < d.n; ++j)
        if (j != p.absent) eq.add(row, p.composition + j, phases[q].M * p.v->dz[idx(j)] / Vd);
    eq.add(row, p.holdup, p.v->value / Vd);
  }
}

}  // namespace

// held needs room for n + 1 values. The caller chooses the volume row, which must stay clear of
// rows 0 to n.
void write_holdup_balances(UnitEquations& eq, const BalanceDrum& d, std::span<const BalancePhase> phases,
                           const Stream& in, VecRef held, std::size_t volume) {
  component_rows(eq, d, phases, in, held);
  energy_row(eq, d, phases, in, held);
  volume_row(eq, d, phases, volume);
}

}  // namespace lpsim
