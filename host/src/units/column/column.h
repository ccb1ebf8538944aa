// A dynamic distillation column: trays with Murphree efficiency, a total condenser with its
// reflux drum, a kettle reboiler, one feed onto a tray in the middle. Numbered from the top:
// trays 1 to N, then the reboiler. Tray unknowns: T, P, x, y, the liquid holdup, the vapour
// flow leaving the tray upwards and the K-value correction s; the reboiler has no s (it is an
// equilibrium stage); the drum holds subcooled liquid at the reflux temperature (unknowns: its
// composition and holdup). Liquid leaves a tray over a Francis weir, vapour rises by the
// pressure difference to the stage above less that stage's liquid head. Vapour holdup is
// neglected.
//
// A tray may lose its vapour (cold reflux and little boil-up): then V = 0 and s > 0, the vapour
// composition is the incipient one, y = (1 - E) yin + E (1 + s) K x with sum(y) = 1. While the
// tray holds both phases s = 0. The phase-fraction product (V / F) * s = 0 keeps the equations
// square through the change; its Jacobian at the corner where both vanish comes from SPPHASEF's
// history of the two. Under an integrator that locates roots the change is an event instead: each
// tray holds V = 0 or s = 0 until the other factor falls through zero.
//
// Side feeds enter their trays as the main feed does; a side draw takes a fraction of a tray's
// liquid over the weir (or of its rising vapour) before it reaches the next stage, into an outlet
// of its own (column_side_streams.h); distillate and bottoms are outlets too. Trays the case names may hold free water
// (column_free_water.cpp): water stays out of their hydrocarbon liquid, a free-water holdup of
// each (the last unknown of its tray) is drawn off into the outlet "water", and the holdup and
// the vapour's undersaturation in water against the free water are complementary.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "units/column/column_case.h"
#include "properties/properties.h"
#include "flowsheet/unit_operation.h"

namespace lpsim {

class DistillationColumn final : public UnitOperation {
 public:
  DistillationColumn(std::string id, ColumnSpec spec, std::vector<std::string> component_ids, PropertyProvider& provider);
  const char* type() const override { return "column"; }

  std::vector<Quantity> unknowns() const override;
  std::size_t holdup_count() const override { return n_ + stages() * (n_ + 1); }
  std::size_t inlet_count() const override { return 1 + spec_.side.feed_trays.size(); }
  std::vector<std::string> outlet_ports() const override;

  void at_time(double t_s) override { duty_GJ_per_s_ = spec_.duty_at_kW(t_s) * 1e-6; }
  std::vector<double> event_times() const override { return ramp_events(spec_.duty_changes); }
  void start() override;
  void initial_guess(VecRef u) override;
  void begin_solve() override;
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;
  bool prepare_step(VecView predicted) override;
  bool after_converged(VecView u) override;
  // Under an integrator that locates roots, each tray holds one relation of its phase-fraction
  // product at a time (column_phase_change.cpp).
  std::size_t switch_relations_at_roots(VecView u) override;
  void root_functions(VecView u, double* g) const override;
  bool switch_relations(const int* crossed) override;
  void relations(std::vector<char>& held) const override;
  std::size_t set_relations(const std::vector<char>& held, std::size_t at) override;
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

  // Trays and the reboiler.
  std::size_t stages() const { return static_cast<std::size_t>(spec_.trays) + 1; }
  // Position of stage k's first unknown (k = 0 is tray 1, k = trays the reboiler) and of its
  // unknowns within the block (a tray with free water has its free-water holdup last, after s).
  std::size_t base(std::size_t k) const {
    return n_ + 1 + k * tray_size() + (k < free_water_before_.size() ? free_water_before_[k] : 0);
  }
  std::size_t tray_size() const { return 2 * n_ + 5; }
  static constexpr std::size_t iT = 0, iP = 1;
  std::size_t ix(std::size_t i) const { return 2 + i; }
  std::size_t iy(std::size_t i) const { return 2 + n_ + i; }
  std::size_t iML() const { return 2 + 2 * n_; }
  std::size_t iV() const { return 3 + 2 * n_; }
  std::size_t is() const { return 4 + 2 * n_; }
  // The tray's phase-fraction residual (its SPPHASEF state); k < trays.
  const PhaseFractionRelation& phase_fraction(std::size_t k) const { return *phase_[k]; }
  const ColumnSpec& spec() const { return spec_; }
  // The free-water holdup of stage k (a tray that may hold free water) among the unknowns.
  std::size_t iMW(std::size_t k) const { return base(k) + tray_size(); }
  bool holds_free_water(std::size_t k) const { return k < free_water_.size() && free_water_[k] != kNone; }

 private:
  // Work values carry their derivatives by the column's own unknowns.
  bool is_tray(std::size_t k) const { return k < static_cast<std::size_t>(spec_.trays); }
  void from_scalar(const Scalar& s, std::size_t b, std::size_t z_first, Value& out) const;
  StageState stage_state(VecView u, std::size_t k) const;
  // The n mole fractions from u[first] as the phase properties are asked at them: an integrator
  // without the Newton projection (IDA's corrector) leaves a component absent at the solution
  // a hair below zero, which is no composition. The Murphree relations, linear in x, y and yin,
  // take them as they stand, so that their rows keep their slope there.
  Vec mole_fractions(VecView u, std::size_t first) const { return u.segment(idx(first), idx(n_)).cwiseMax(0.0); }
  // Stage k's state at u with its liquid fraction, the liquid leaving it as last evaluated.
  StageState fitted_state(VecView u, std::size_t k) const;
  // The guessed state (with the holdups over the weirs, which need the liquid volumes, or 0).
  void guess(Vec& u, bool with_holdups);
  double bubble_temperature(std::size_t k, double T, double P, const Vec& x);
  void stage_properties(VecView u, std::size_t k);
  void stage_equations(VecView u, std::size_t k, UnitEquations& eq, VecRef held);
  struct Neighbours;
  Neighbours neighbours(VecView u, std::size_t k) const;
  void add_terms(UnitEquations& eq, std::size_t row, const Value& t, double factor) const;
  void component_balances(VecView u, std::size_t k, const Neighbours& s, UnitEquations& eq, VecRef held);
  void energy_balance(VecView u, std::size_t k, const Neighbours& s, UnitEquations& eq, VecRef held);
  void murphree_rows(std::size_t k, const Neighbours& s, UnitEquations& eq);
  void summation_rows(VecView u, std::size_t b, UnitEquations& eq);
  void vapour_flow_row(VecView u, std::size_t k, UnitEquations& eq);
  void phase_fraction_row(VecView u, std::size_t k, UnitEquations& eq);
  void drum_equations(VecView u, UnitEquations& eq, VecRef held);
  // Side streams (column_side_draws.cpp) and free water (column_free_water.cpp).
  void connect_side_streams();
  std::vector<double> guessed_liquid_flows(double reflux) const;
  // Distillate, bottoms, the draws and the free water, in the order of outlet_ports().
  void write_outlets(VecView u, UnitEquations& eq);
  void side_stream_reported(std::vector<Quantity>& q) const;
  void side_stream_report(VecView u, std::vector<double>& out) const;
  void free_water_unknowns(std::vector<Quantity>& q) const;
  void guess_free_water(Vec& u) const;
  void free_water_properties(VecView u, std::size_t k);
  // The free water's share of what leaves stage k (its fits' free-water fraction).
  double free_water_share(VecView u, std::size_t k) const;
  // The tray's water holdup (its free water's; water stays out of its liquid) with its
  // derivatives; and the free water's outflow W and enthalpy, with their Jacobian entries in row.
  double free_water_holdup(VecView u, std::size_t k, Derivatives& dN) const;
  double free_water_outflow(VecView u, std::size_t k, std::size_t row, UnitEquations& eq, double scale) const;
  double free_water_enthalpy_terms(VecView u, std::size_t k, std::size_t row, UnitEquations& eq, Value& U) const;
  void free_water_rows(VecView u, std::size_t k, UnitEquations& eq);
  void write_free_water_outlet(VecView u, UnitEquations& eq);

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  ColumnSpec spec_;
  std::vector<std::string> ids_;
  std::size_t n_;
  std::size_t water_ = kNone;
  std::vector<std::size_t> free_water_;  // per stage: its place among the trays with free water, or kNone
  std::vector<std::size_t> free_water_before_;  // per stage and after the last: trays with free water above it
  std::vector<FreeWaterTrayProperties*> free_water_props_;  // per tray with free water, owned by props_
  std::vector<FreeWaterRow> free_water_rows_;
  std::vector<Scalar> hW_;  // the free water's enthalpy per tray with free water
  std::vector<std::vector<std::size_t>> feeds_on_;  // per stage: the inlets that enter it
  std::vector<std::unique_ptr<TrayProperties>> props_;  // per stage
  std::unique_ptr<SinglePhaseProperties> drum_liquid_, condenser_vapour_;
  std::vector<std::unique_ptr<PhaseFractionRelation>> phase_;  // per tray
  // Per tray, once the relations switch at roots: whether it has lost its vapour (its row holds
  // V = 0; else s = 0).
  std::vector<char> vapourless_;
  bool switched_ = false;
  double duty_GJ_per_s_ = 0.0;
  double fs_ = 0.0, es_ = 0.0;  // scales of the balances, from the feed at the start
  // Per-stage work storage reused by every evaluation.
  std::vector<Value> hL_, hV_, L_;
  std::vector<Scalar> vL_;
  std::vector<MurphreeRows> rows_;
  MurphreeRows scratch_rows_;
  Value hD_;  // the reflux's enthalpy
  Derivatives dN_;  // a holdup's derivatives by the unknowns, reused from row to row
  Value dU_;
  Value scratch_value_;  // a draw's vapour flow
  Scalar hD_scalar_, scratch_;
  Vec x_, y_, yin_;  // a stage's compositions and the vapour entering it
  Vec x_phase_, y_phase_;  // the same as its phase properties are asked at them (mole_fractions)
  std::vector<double> guessed_liquid_fraction_;
  double condenser_duty_kW_ = 0.0;  // at the last converged state
};


}  // namespace lpsim
