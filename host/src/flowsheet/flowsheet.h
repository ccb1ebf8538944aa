// A flowsheet: its units in the order they are evaluated, the offsets of their unknowns and
// holdups, the streams between them, and the assembly of the residuals and the sparse Jacobian.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <Eigen/SparseCore>

#include "flowsheet/unit_operation.h"

namespace lpsim {

using SparseMat = Eigen::SparseMatrix<double>;

class FlowsheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A named quantity of the flowsheet: "drum.T_C".
struct Column {
  std::string name;
  Kind kind = Kind::other;
  std::string unit_id;
};

class Flowsheet {
 public:
  // Adds a unit; inlets name outlet streams of units added before it: "feed" for a unit's only
  // outlet, "drum.liquid" for one of several. A name that is not there is a FlowsheetError
  // listing the streams there are.
  UnitOperation& add(std::unique_ptr<UnitOperation> unit, const std::vector<std::string>& inlets = {});

  std::size_t size() const { return unknowns_; }
  std::size_t holdup_size() const { return holdups_; }
  const std::vector<std::unique_ptr<UnitOperation>>& units() const { return units_; }
  // Every stream name that an inlet may name, in order.
  std::vector<std::string> stream_names() const;

  void at_time(double t_s);
  void start();
  Vec initial_guess();
  void begin_solve();
  // Residuals R, the Jacobian's entries (summed where they repeat) and the holdups at u.
  void evaluate(const Vec& u, const Accumulation& acc, Vec& R, Vec& holdups);
  const std::vector<Eigen::Triplet<double>>& jacobian_entries() const { return triplets_; }
  void jacobian(SparseMat& J) const;
  void jacobian(Eigen::MatrixXd& J) const;
  // After a converged solve: true when some unit asks for the equations to be solved again
  // (every unit is asked).
  bool after_converged(const Vec& u);
  // Before a time step's solve, at the unknowns predicted for its end: true when some unit's
  // refit there found the models in use moved as far as after_converged refuses (every unit is
  // told).
  bool prepare_step(const Vec& predicted);
  // Largest fraction of the Newton step du that keeps fractions, amounts and pressures
  // positive and every temperature change within 20 K.
  double step_limit(const Vec& u, const Vec& du) const;
  // Unknowns that may fall to zero and stay there (a vapour flow that vanishes) are held at
  // zero one by one after a step, rather than shortening the whole step, which would stall Newton's method
  // as the flow approaches its bound.
  void project(Vec& u) const;

  // The unknowns of every unit, then what each unit reports, prefixed with the unit's id.
  std::vector<Column> columns() const;
  std::vector<double> values(const Vec& u, double t_s) const;
  // The name of unknown k: "drum.T_C".
  std::string unknown_name(std::size_t k) const;
  // What the units say explains a solve that did not converge, at its last iterate u (empty if nothing).
  std::string why_not_solved(const Vec& u) const;

 private:
  struct Placed {
    std::size_t offset = 0, holdup_offset = 0;
    std::vector<Quantity> unknowns;
  };
  VecView slice(const Vec& u, std::size_t i) const {
    return u.segment(static_cast<Eigen::Index>(placed_[i]->offset),
                     static_cast<Eigen::Index>(placed_[i]->unknowns.size()));
  }

  std::vector<std::unique_ptr<UnitOperation>> units_;
  std::vector<std::unique_ptr<Placed>> placed_;
  std::size_t unknowns_ = 0, holdups_ = 0;
  std::vector<Eigen::Triplet<double>> triplets_;
};

}  // namespace lpsim
