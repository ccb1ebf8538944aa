// A flowsheet: its units in the order they are evaluated, the offsets of their unknowns and
// holdups, the streams between them, and the assembly of the residuals and the sparse Jacobian.
// Any inlet may name any stream, of a unit before or after it (a recycle): a stream that a unit
// reads before its own unit is evaluated is torn, its flow, composition, enthalpy and pressure
// become unknowns of the whole system with one equation each (torn value = the stream's value),
// and Newton's method solves them with everything else at once.
#pragma once

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/SparseCore>

#include "flowsheet/unit_operation.h"
#include "numerics/dae.h"
#include "properties/properties.h"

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

// The flowsheet offers itself to an integrator as a DaeSystem.
class Flowsheet final : public DaeSystem {
 public:
  // Adds a unit; inlets name outlet streams: "feed" for a unit's only outlet, "drum.liquid" for
  // one of several. A stream of a unit added before is connected now, any other by connect().
  UnitOperation& add(std::unique_ptr<UnitOperation> unit, const std::vector<std::string>& inlets = {});
  // After the last unit: connects the inlets that name streams of units added after them (or of
  // their own unit), tearing those streams (of these components). A name that is no stream is a
  // FlowsheetError listing the streams there are.
  void connect(const std::vector<std::string>& component_ids);

  std::size_t size() const override { return quantities_.size(); }
  std::size_t holdup_size() const override { return holdups_; }
  std::vector<bool> differential() const override;
  std::vector<bool> stays_nonnegative() const override;
  // The units' events (ramps starting and ending, composition steps) in (t0, t1], in order.
  std::vector<double> event_times(double t0, double t1) const override;
  // The units' relations switched at roots, their root functions in the units' order.
  std::size_t switch_relations_at_roots(const Vec& u) override;
  void root_functions(const Vec& u, double* g) const override;
  bool switch_relations(const std::vector<int>& crossed) override;
  std::vector<char> relations() const override;
  void set_relations(const std::vector<char>& held) override;
  const std::vector<std::unique_ptr<UnitOperation>>& units() const { return units_; }
  // Every stream name that an inlet may name, in order.
  std::vector<std::string> stream_names() const;
  // The streams that close a loop, as the inlets name them.
  std::vector<std::string> torn_streams() const;

  // The time the units' sources and duties are at.
  void at_time(double t_s);
  void start();
  // The units' guesses; a torn stream's guess is what its unit gives at them, from the loop
  // passed through twice.
  Vec initial_guess();
  void begin_solve() override;
  // Residuals R, the Jacobian's entries (summed where they repeat; none when acc.jacobian is
  // false) and the holdups at u, at the time last set.
  void evaluate(const Vec& u, const Accumulation& acc, Vec& R, Vec& holdups);
  // The provider whose stages the units hold: each evaluation tells it which derivatives it
  // needs (null: none is told, and the stages form all of them).
  void tell_needs_to(PropertyProvider* p) { provider_ = p; }
  // Evaluations so far: of the residuals alone, and with the Jacobian.
  struct EvaluationCounts {
    long residuals_alone = 0;
    long with_jacobian = 0;
  };
  const EvaluationCounts& evaluation_counts() const { return evaluations_; }
  // The same at time t (set first when it is another).
  void residual(double t, const Vec& u, const Accumulation& acc, Vec& R, Vec& holdups) override;
  const Triplets& jacobian_entries() const override { return triplets_; }
  void jacobian(SparseMat& J) const;
  void jacobian(Eigen::MatrixXd& J) const;
  // After a converged solve: true when some unit asks for the equations to be solved again
  // (every unit is asked).
  bool after_solve(const Vec& u) override;
  // Before a time step's solve, at the unknowns predicted for its end: true when some unit's
  // refit there found the models in use moved as far as after_converged refuses (every unit is
  // told).
  bool before_step(const Vec& predicted) override;
  // Largest fraction of the Newton step du that keeps fractions, amounts and pressures
  // positive and every temperature change within 20 K.
  double step_limit(const Vec& u, const Vec& du) const override;
  // Unknowns that may fall to zero and stay there (a vapour flow that vanishes) are held at
  // zero one by one after a step, rather than shortening the whole step, which would stall Newton's method
  // as the flow approaches its bound.
  void project(Vec& u) const override;

  // The unknowns of every unit, then what each unit reports, prefixed with the unit's id; then the
  // torn streams' unknowns.
  std::vector<Column> columns() const;
  std::vector<double> values(const Vec& u, double t_s) const;
  // The name of unknown k: "drum.T_C".
  std::string unknown_name(std::size_t k) const override;
  // What the units say explains a solve that did not converge, at its last iterate u (empty if nothing).
  std::string why_not_solved(const Vec& u) const override;

 private:
  struct Placed {
    std::size_t offset = 0, holdup_offset = 0, count = 0;
  };
  // A stream read before its unit is evaluated: the reader reads `stream`, whose values are the
  // unknowns from offset on (flow, mole fractions, enthalpy, pressure); its rows hold them equal
  // to what the source writes.
  struct Tear {
    std::string name;
    std::string unit_id;
    const Stream* source = nullptr;
    std::size_t offset = 0;
    Stream stream;
    double flow_scale = 1.0;
  };
  // An inlet not yet connected: unit i's inlet k names a stream of no unit before it.
  struct Pending {
    std::size_t unit = 0, inlet = 0;
    std::string name;
  };
  VecView slice(const Vec& u, std::size_t i) const;
  // The outlet a stream name names, or null.
  const Stream* find_stream(const std::string& name) const;
  // One stream enters one unit: naming it twice would count its material twice.
  void check_not_taken(const Stream* s, const std::string& name, const std::string& reader) const;
  void add_tear(const Pending& p, const Stream* source, const std::vector<std::string>& ids);
  // The torn streams as the readers see them, from u.
  void read_tears(const Vec& u);
  void tear_equations(Vec& R, bool jacobian);
  // The unknowns of the torn streams set to what their sources write at u.
  void pass_through_tears(Vec& u);

  std::vector<std::unique_ptr<UnitOperation>> units_;
  std::vector<Placed> placed_;
  std::vector<std::size_t> roots_;  // per unit, its root functions (once asked for)
  std::vector<Quantity> quantities_;  // every unknown, in order
  std::vector<std::string> owners_;   // the unit (or torn stream's unit) of each unknown
  std::vector<std::unique_ptr<Tear>> tears_;  // their streams' addresses do not change
  std::vector<Pending> pending_;
  std::vector<std::pair<const Stream*, std::string>> taken_;  // every stream some inlet reads, and its reader
  std::size_t unit_unknowns_ = 0, holdups_ = 0;
  Triplets triplets_;
  PropertyProvider* provider_ = nullptr;
  EvaluationCounts evaluations_;
  double time_ = std::numeric_limits<double>::quiet_NaN();  // of the last at_time
};

}  // namespace lpsim
