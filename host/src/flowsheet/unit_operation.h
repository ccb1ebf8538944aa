// A unit operation of a flowsheet: it declares its unknowns (names and kinds), gives an initial
// guess, writes its residual rows with their sparse Jacobian entries, lists the holdups that the
// integrator carries, and refreshes its properties after a converged solve. Units meet through
// streams: a unit writes its outlet streams when it is evaluated, with their derivatives by the
// flowsheet's unknowns, and reads its inlets as the flowsheet connects them (an outlet of another
// unit, or a torn stream's unknowns where the inlet closes a loop).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SparseCore>

#include "flowsheet/value.h"
#include "numerics/dae.h"
#include "numerics/index.h"

namespace lpsim {

using VecRef = Eigen::Ref<Vec>;
using VecView = Eigen::Ref<const Vec>;

// What a named quantity is; the integrator keeps unknowns of the first four kinds in range and
// the comparison of the two modes groups deviations by kind.
enum class Kind { temperature, pressure, mole_fraction, amount, phase_fraction, flow, duty, other };

struct Quantity {
  std::string name;  // "T_C", "x_METHANE"
  Kind kind = Kind::other;
  // Held at zero when a Newton step would take it below (see Flowsheet::project).
  bool nonnegative = false;
  // The unit's holdups depend on it (a differential unknown); else it is algebraic.
  bool differential = false;
  // Its solution never falls below zero, though a Newton iterate may (an integrator with error
  // control keeps it there): an amount whose equations count only its positive part.
  bool stays_nonnegative = false;
};

// A material stream between units: molar flow [kmol/s], mole fractions, molar enthalpy [GJ/kmol]
// and pressure [bar], each with its derivatives by the flowsheet's unknowns.
struct Stream {
  Value flow;
  std::vector<Value> z;
  Value h;
  Value P;
};

// Where a unit writes its residuals and Jacobian entries: rows and columns are the unit's own,
// translated to the flowsheet's by its offsets.
class UnitEquations {
 public:
  UnitEquations(std::size_t offset, std::size_t holdup_offset, const Accumulation& acc, Vec& R,
                std::vector<Eigen::Triplet<double>>& J)
      : offset_(offset), holdup_offset_(holdup_offset), acc_(acc), R_(R), J_(J) {}

  // The flowsheet column of the unit's unknown k.
  std::size_t column(std::size_t k) const { return offset_ + k; }
  void residual(std::size_t row, double value) { R_[idx(offset_ + row)] = value; }
  // d(row) / d(own unknown k) += value (nothing when no Jacobian is formed)
  void add(std::size_t row, std::size_t k, double value) {
    if (acc_.jacobian) J_.emplace_back(static_cast<int>(offset_ + row), static_cast<int>(offset_ + k), value);
  }
  // d(row) += factor * d(stream value)
  void add(std::size_t row, const Derivatives& s, double factor) {
    if (!acc_.jacobian) return;
    for (const auto& [c, v] : s) J_.emplace_back(static_cast<int>(offset_ + row), static_cast<int>(c), factor * v);
  }
  // Whether this evaluation forms the Jacobian (else only residuals and holdups are asked for).
  bool forms_jacobian() const { return acc_.jacobian; }
  // The time derivative of the unit's holdup k at the value N with its derivatives dN by the unit's
  // own unknowns (the second form reads them; rate() times them is the holdup's part of the
  // Jacobian, which the unit adds).
  double accumulation(std::size_t k, double N, const Derivatives& dN) const {
    if (acc_.steady) return 0.0;
    if (!acc_.ydot) return (acc_.alpha * N - acc_.base[idx(holdup_offset_ + k)]) / acc_.dt_s;
    double rate = 0.0;
    for (const auto& [c, v] : dN) rate += v * (*acc_.ydot)[idx(offset_ + c)];
    return rate;
  }
  double rate() const { return acc_.rate(); }
  // Whether accumulation reads the holdups' derivatives (else a unit need not form them).
  bool reads_holdup_derivatives() const { return !acc_.steady && acc_.ydot; }

 private:
  std::size_t offset_, holdup_offset_;
  const Accumulation& acc_;
  Vec& R_;
  std::vector<Eigen::Triplet<double>>& J_;
};

class UnitOperation {
 public:
  explicit UnitOperation(std::string id) : id_(std::move(id)) {}
  virtual ~UnitOperation() = default;
  UnitOperation(const UnitOperation&) = delete;
  UnitOperation& operator=(const UnitOperation&) = delete;

  const std::string& id() const { return id_; }
  virtual const char* type() const = 0;

  // The unknowns, one equation each.
  virtual std::vector<Quantity> unknowns() const = 0;
  // How many holdups the integrator carries for the unit.
  virtual std::size_t holdup_count() const { return 0; }
  // Names of the outlet ports, in the order evaluate() writes them.
  virtual std::vector<std::string> outlet_ports() const { return {}; }
  // How many inlets the unit reads; the flowsheet connects each before the run.
  virtual std::size_t inlet_count() const { return 0; }
  // Whether the unit lifts its outlet's pressure above its inlet's by design (a pump, a
  // compressor), so that a rise says nothing about a flow held against the pressure.
  virtual bool raises_pressure() const { return false; }
  void connect_inlet(std::size_t k, const Stream* s) {
    if (inlets_.size() <= k) inlets_.resize(k + 1, nullptr);
    inlets_[k] = s;
  }
  // Outlet k, as the units behind it read it (its address does not change).
  const Stream& outlet(std::size_t k) const { return outlets_.at(k); }

  // Before each solve, with the time it solves for (events, sources).
  virtual void at_time(double t_s) { (void)t_s; }
  // The times at which the unit's equations change abruptly (a ramp's start and end, a step).
  virtual std::vector<double> event_times() const { return {}; }
  // Relations switched at roots (see DaeSystem), at the unit's unknowns u: the number of root
  // functions; their values into g; the switches at the roots crossed (one entry per function);
  // the relations held, appended, and set again from held at position `at` (returns the next).
  virtual std::size_t switch_relations_at_roots(VecView u) {
    (void)u;
    return 0;
  }
  virtual void root_functions(VecView u, double* g) const { (void)u, (void)g; }
  virtual bool switch_relations(const int* crossed) {
    (void)crossed;
    return false;
  }
  virtual void relations(std::vector<char>& held) const { (void)held; }
  virtual std::size_t set_relations(const std::vector<char>& held, std::size_t at) {
    (void)held;
    return at;
  }
  // Once, before the first evaluation (property precalls); then the unit's initial guess.
  virtual void start() {}
  virtual void initial_guess(VecRef u) = 0;
  virtual void begin_solve() {}
  // Residuals and Jacobian entries at the unit's unknowns u and the holdups that u stands for;
  // writes the outlet streams.
  virtual void evaluate(VecView u, UnitEquations& eq, VecRef holdups) = 0;
  // Before a time step's solve, at the unknowns predicted for its end: units whose properties
  // are fitted refit them there, so that the solve uses models fitted near its solution. True
  // when the models in use had moved there as far as after_converged refuses.
  virtual bool prepare_step(VecView predicted) {
    (void)predicted;
    return false;
  }
  // After a converged solve: true when the unit's properties moved beyond tolerance and the
  // equations must be solved again.
  virtual bool after_converged(VecView u) {
    (void)u;
    return false;
  }
  // After a solve that did not converge, at its last iterate u: what in the unit explains it (a
  // phase the unit's equations need that vanishes there), or nothing.
  virtual std::string why_not_solved(VecView u) const {
    (void)u;
    return {};
  }
  // Quantities the unit reports beside its unknowns, and their values at u and t.
  virtual std::vector<Quantity> reported() const { return {}; }
  virtual void report(VecView u, double t_s, std::vector<double>& out) const { (void)u, (void)t_s, (void)out; }

 protected:
  const Stream& inlet(std::size_t k) const { return *inlets_.at(k); }
  // Outlet k to write (a source may write it before any evaluation, in at_time).
  Stream& outlet(std::size_t k) { return outlets_.at(k); }

 private:
  friend class Flowsheet;
  std::string id_;
  std::vector<const Stream*> inlets_;
  std::vector<Stream> outlets_;  // sized once, when the flowsheet adds the unit
};

}  // namespace lpsim
