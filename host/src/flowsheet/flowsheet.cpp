/*
 * Numbers the unknowns and holdups of a chain of units, links outlets to inlets, and assembles the
 * residuals and Jacobian entries of the whole system. Units are placed with add, connect then
 * closes the recycles, and initial_guess gives the first vector; that guess and every evaluation
 * refuse to run while an inlet is still pending. Each evaluation copies the torn unknowns into
 * their streams, runs the units in order so that outlets are written before later units read them,
 * and finally compares each torn stream with its source. The unknown vector holds the units'
 * blocks first and the torn streams' blocks after them, and most methods rely on that layout.
 */
#include "flowsheet/flowsheet.h"

#include <algorithm>
#include <cmath>

#include "numerics/index.h"

namespace lpsim {

namespace {

// A stream's names: "id.port" always, and "id" alone for a unit's only outlet.
bool names_stream(const std::string& name, const std::string& id, const std::vector<std::string>& ports,
                  std::size_t port) {
  // For unit "drum" with ports "liquid" and "vapour", "drum.liquid" matches port 0, while "drum"
  // alone matches neither because it would be ambiguous.
  return name == id + "." + ports[port] || (ports.size() == 1 && name == id);
}

// The shortest name that names_stream accepts for this port, so a name listed in an error message
// can be used for an inlet as it stands.
std::string stream_name(const std::string& id, const std::vector<std::string>& ports, std::size_t port) {
  return ports.size() == 1 ? id : id + "." + ports[port];
}

}  // namespace

UnitOperation& Flowsheet::add(std::unique_ptr<UnitOperation> unit, const std::vector<std::string>& inlets) {
  // Torn unknowns are appended behind the last unit's block. A unit added after them would break
  // the rule that all unit unknowns come first, on which columns and values depend.
  if (!tears_.empty()) throw FlowsheetError("unit \"" + unit->id() + "\" added after the flowsheet was connected");
  for (const auto& u : units_)
    if (u->id() == unit->id()) throw FlowsheetError("two units are named \"" + unit->id() + "\"");
  if (inlets.size() != unit->inlet_count())
    throw FlowsheetError("unit \"" + unit->id() + "\" (" + unit->type() + ") takes " +
                         std::to_string(unit->inlet_count()) + " inlet streams, given " +
                         std::to_string(inlets.size()));
  for (std::size_t k = 0; k < inlets.size(); ++k) {
    // The new unit is not in units_ yet, so an inlet that names one of its own outlets is not
    // found here and goes to the pending list, like a stream of a later unit.
    if (const Stream* found = find_stream(inlets[k])) {
      check_not_taken(found, inlets[k], unit->id());
      taken_.emplace_back(found, unit->id());
      unit->connect_inlet(k, found);
    } else {
      // units_.size() is the index this unit gets when it is pushed at the end of the method.
      pending_.push_back({units_.size(), k, inlets[k]});
    }
  }
  // The offsets are where the previous unit's unknowns and holdups ended; the count is filled in
  // below from how far quantities_ has grown.
  Placed placed{unit_unknowns_, holdups_, 0};
  for (Quantity& q : unit->unknowns()) {
    quantities_.push_back(std::move(q));
    owners_.push_back(unit->id());
  }
  placed.count = quantities_.size() - unit_unknowns_;
  // Other units and the tears keep pointers to these elements, so the vector must not be resized
  // once the unit is placed.
  unit->outlets_.resize(unit->outlet_ports().size());
  unit_unknowns_ = quantities_.size();
  holdups_ += unit->holdup_count();
  placed_.push_back(placed);
  units_.push_back(std::move(unit));
  return *units_.back();
}

// All units are known by now, so a name that still finds no stream is an error. The pending list
// is emptied after the last inlet is joined; if a name fails, the list stays and evaluations keep
// refusing to run.
void Flowsheet::connect(const std::vector<std::string>& component_ids) {
  for (const Pending& p : pending_) {
    const Stream* source = find_stream(p.name);
    const std::string& reader = units_[p.unit]->id();
    if (!source)
      throw FlowsheetError("unit \"" + reader + "\": no stream \"" + p.name + "\"; the streams are: " + [&] {
        std::string list;
        for (const auto& s : stream_names()) list += (list.empty() ? "" : ", ") + s;
        return list;
      }());
    check_not_taken(source, p.name, reader);
    taken_.emplace_back(source, reader);
    add_tear(p, source, component_ids);
  }
  pending_.clear();
}

// Appends n + 3 unknowns for n components: flow, n mole fractions, enthalpy, pressure. With 3
// components and offset 20, the flow is 20, the fractions 21 to 23, the enthalpy 24 and the
// pressure 25. read_tears, tear_equations and pass_through_tears index by this same order, so a
// change here must be made in all of them.
void Flowsheet::add_tear(const Pending& p, const Stream* source, const std::vector<std::string>& ids) {
  auto tear = std::make_unique<Tear>();
  tear->name = p.name;
  tear->source = source;
  tear->offset = quantities_.size();
  for (const auto& u : units_)
    for (const Stream& s : u->outlets_)
      if (&s == source) tear->unit_id = u->id();
  // Keeps the port in the quantity's name: "drum.liquid" gives "liquid.", and with the owner's id
  // in front the column reads "drum.liquid.flow_kmol_per_s". A stream named by the unit's id alone
  // gets no prefix.
  const std::string port = p.name == tear->unit_id ? "" : p.name.substr(tear->unit_id.size() + 1) + ".";
  const auto quantity = [&](const std::string& what, Kind kind, bool nonnegative) {
    quantities_.push_back({port + what, kind, nonnegative});
    owners_.push_back(tear->unit_id);
  };
  quantity("flow_kmol_per_s", Kind::flow, true);
  for (const std::string& id : ids) quantity("z_" + id, Kind::mole_fraction, true);
  quantity("h_GJ_per_kmol", Kind::other, false);
  quantity("P_bar", Kind::pressure, false);
  tear->stream.z.resize(ids.size());
  // The reader is given the tear's own stream, not the source, so it sees the unknowns' values.
  // The Tear lives behind a unique_ptr, which keeps this address valid while tears_ grows.
  units_[p.unit]->connect_inlet(p.inlet, &tear->stream);
  tears_.push_back(std::move(tear));
}

const Stream* Flowsheet::find_stream(const std::string& name) const {
  for (const auto& u : units_) {
    const auto ports = u->outlet_ports();
    for (std::size_t p = 0; p < ports.size(); ++p)
      if (names_stream(name, u->id(), ports, p)) return &u->outlets_[p];
  }
  return nullptr;
}

// Compares addresses rather than names, so a sole outlet named once as "id" and once as "id.port"
// is still recognised as the same stream.
void Flowsheet::check_not_taken(const Stream* s, const std::string& name, const std::string& reader) const {
  for (const auto& [stream, unit] : taken_)
    if (stream == s)
      throw FlowsheetError("unit \"" + reader + "\": the stream \"" + name + "\" already enters unit \"" + unit + "\"");
}

std::vector<std::string> Flowsheet::stream_names() const {
  std::vector<std::string> names;
  for (const auto& u : units_) {
    const auto ports = u->outlet_ports();
    for (std::size_t p = 0; p < ports.size(); ++p) names.push_back(stream_name(u->id(), ports, p));
  }
  return names;
}

std::vector<std::string> Flowsheet::torn_streams() const {
  std::vector<std::string> names;
  for (const auto& t : tears_) names.push_back(t->name);
  return names;
}

void Flowsheet::at_time(double t_s) {
  time_ = t_s;
  for (auto& u : units_) u->at_time(t_s);
}

void Flowsheet::residual(double t, const Vec& u, const Accumulation& acc, Vec& R, Vec& holdups) {
  // time_ starts as NaN, which equals nothing, so the first call sets the time whatever t is.
  // Later calls at an unchanged t skip the units' update.
  if (!(t == time_)) at_time(t);
  evaluate(u, acc, R, holdups);
}

std::vector<bool> Flowsheet::differential() const {
  std::vector<bool> d;
  for (const Quantity& q : quantities_) d.push_back(q.differential);
  return d;
}

std::vector<bool> Flowsheet::stays_nonnegative() const {
  std::vector<bool> d;
  for (const Quantity& q : quantities_) d.push_back(q.stays_nonnegative);
  return d;
}

// The interval is open at t0 and closed at t1, so adjoining intervals report an event once: one at
// 10 belongs to (0, 10] and not to (10, 20]. Events of several units at exactly the same time are
// merged into one.
std::vector<double> Flowsheet::event_times(double t0, double t1) const {
  std::vector<double> times;
  for (const auto& u : units_)
    for (const double t : u->event_times())
      if (t > t0 && t <= t1) times.push_back(t);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

// The counts stored here tell root_functions and switch_relations how to divide their flat arrays
// among the units. Until this has been called roots_ is empty and both do nothing.
std::size_t Flowsheet::switch_relations_at_roots(const Vec& u) {
  roots_.clear();
  std::size_t total = 0;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    roots_.push_back(units_[i]->switch_relations_at_roots(slice(u, i)));
    total += roots_.back();
  }
  return total;
}

void Flowsheet::root_functions(const Vec& u, double* g) const {
  // g moves on by this unit's count before i is incremented. With counts 2, 0, 1 the first unit
  // writes g[0] and g[1], the second is skipped and the third writes g[2].
  for (std::size_t i = 0; i < roots_.size(); g += roots_[i], ++i)
    if (roots_[i] > 0) units_[i]->root_functions(slice(u, i), g);
}

bool Flowsheet::switch_relations(const std::vector<int>& crossed) {
  bool changed = false;
  const int* c = crossed.data();
  // The call stands to the left of the || so that a unit is still told of its crossings after an
  // earlier one has reported a change.
  for (std::size_t i = 0; i < roots_.size(); c += roots_[i], ++i)
    if (roots_[i] > 0) changed = units_[i]->switch_relations(c) || changed;
  return changed;
}

std::vector<char> Flowsheet::relations() const {
  std::vector<char> held;
  for (const auto& unit : units_) unit->relations(held);
  return held;
}

void Flowsheet::set_relations(const std::vector<char>& held) {
  std::size_t at = 0;
  // Each unit takes its share of the list from position at and returns where the next one starts,
  // so the units must be visited in the order in which relations() collected them.
  for (auto& unit : units_) at = unit->set_relations(held, at);
}

void Flowsheet::start() {
  for (auto& u : units_) u->start();
}

VecView Flowsheet::slice(const Vec& u, std::size_t i) const { return segment(u, placed_[i].offset, placed_[i].count); }

Vec Flowsheet::initial_guess() {
  if (!pending_.empty()) throw FlowsheetError("the flowsheet's recycles are not connected");
  Vec u = Vec::Zero(idx(size()));
  for (std::size_t i = 0; i < units_.size(); ++i) {
    VecRef part = segment(u, placed_[i].offset, placed_[i].count);
    units_[i]->initial_guess(part);
  }
  if (tears_.empty()) return u;
  // The loops start empty (no flow, an even composition); two passes through the units then
  // carry what the units give at their guesses round each loop.
  for (const auto& t : tears_) {
    const std::size_t n = t->stream.z.size();
    segment(u, t->offset + 1, n).setConstant(1.0 / static_cast<double>(n));
    // The pressure starts at 1 bar; the flow and the enthalpy keep the zeros the vector was made
    // with.
    u[idx(t->offset + n + 2)] = 1.0;
  }
  for (int pass = 0; pass < 2; ++pass) pass_through_tears(u);
  // Divides the torn flow's residual from now on, making it relative to the loop's flow. The floor
  // of 1e-6 prevents a division by zero when the source gives no flow.
  for (const auto& t : tears_) t->flow_scale = std::max(t->source->flow.value, 1e-6);
  return u;
}

// Evaluates all units at the present u and only then copies each source's values into its torn
// unknowns, so every unit in the pass has read the old values. The residuals and holdups are
// discarded.
void Flowsheet::pass_through_tears(Vec& u) {
  // Only the streams' values travel round the loop: no Jacobian is formed for a pass.
  Accumulation values_only;
  values_only.jacobian = false;
  Vec R, held;
  evaluate(u, values_only, R, held);
  for (const auto& t : tears_) {
    const Stream& s = *t->source;
    const std::size_t n = s.z.size();
    u[idx(t->offset)] = s.flow.value;
    for (std::size_t i = 0; i < n; ++i) u[idx(t->offset + 1 + i)] = s.z[i].value;
    u[idx(t->offset + n + 1)] = s.h.value;
    u[idx(t->offset + n + 2)] = s.P.value;
  }
}

void Flowsheet::begin_solve() {
  for (auto& u : units_) u->begin_solve();
}

namespace {

// Tells a provider what one evaluation needs for its duration (all again afterwards, for the
// calls outside evaluations: guesses, refits).
class NeedFor {
 public:
  // With a Jacobian wanted, the need is left at all. Without one, enthalpy derivatives are asked
  // for when the accumulation is unsteady and has a ydot, and no derivatives otherwise.
  NeedFor(PropertyProvider* p, const Accumulation& acc) : p_(p) {
    if (!p_ || acc.jacobian) return;
    p_->set_need(!acc.steady && acc.ydot ? DerivativeNeed::enthalpies : DerivativeNeed::none);
  }
  // Being a destructor, this restores the full need even when a unit's evaluation throws.
  ~NeedFor() {
    if (p_) p_->set_need(DerivativeNeed::all);
  }
  // A copy would reset the provider's need when it was destroyed, while the evaluation was still
  // running.
  NeedFor(const NeedFor&) = delete;
  NeedFor& operator=(const NeedFor&) = delete;

 private:
  PropertyProvider* p_;
};

}  // namespace

void Flowsheet::evaluate(const Vec& u, const Accumulation& acc, Vec& R, Vec& holdups) {
  if (!pending_.empty()) throw FlowsheetError("the flowsheet's recycles are not connected");
  const NeedFor need(provider_, acc);
  ++(acc.jacobian ? evaluations_.with_jacobian : evaluations_.residuals_alone);
  R.setZero(idx(size()));
  holdups.setZero(idx(holdups_));
  // jacobian() and jacobian_entries() give the entries of the latest evaluation, so one made
  // without the Jacobian leaves nothing for them to use.
  triplets_.clear();
  read_tears(u);
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const Placed& p = placed_[i];
    UnitEquations eq(p.offset, p.holdup_offset, acc, R, triplets_);
    VecRef held = segment(holdups, p.holdup_offset, units_[i]->holdup_count());
    units_[i]->evaluate(slice(u, i), eq, held);
  }
  tear_equations(R, acc.jacobian);
}

void Flowsheet::read_tears(const Vec& u) {
  for (const auto& t : tears_) {
    Stream& s = t->stream;
    const std::size_t n = s.z.size(), o = t->offset;
    // Each torn value has derivative 1 with respect to its own unknown, so what a reader derives
    // from it lands in that unknown's column.
    s.flow.set(u[idx(o)], {{o, 1.0}});
    for (std::size_t i = 0; i < n; ++i) s.z[i].set(u[idx(o + 1 + i)], {{o + 1 + i, 1.0}});
    s.h.set(u[idx(o + n + 1)], {{o + n + 1, 1.0}});
    s.P.set(u[idx(o + n + 2)], {{o + n + 2, 1.0}});
  }
}

// Each torn value equals its source's: flows relative to the loop's flow at the start,
// enthalpies to 0.01 GJ/kmol (about a light hydrocarbon's heat of vaporisation), pressures in bar.
void Flowsheet::tear_equations(Vec& R, bool jacobian) {
  // The row number is the torn unknown's own index. An enthalpy of -0.200 against a source of
  // -0.201 gives 0.001 / 0.01 = 0.1; the source's derivatives enter with the opposite sign.
  const auto row = [&](std::size_t r, const Value& torn, const Value& source, double scale) {
    R[idx(r)] = (torn.value - source.value) / scale;
    if (!jacobian) return;
    for (const auto& [c, v] : torn.d) triplets_.emplace_back(static_cast<int>(r), static_cast<int>(c), v / scale);
    for (const auto& [c, v] : source.d) triplets_.emplace_back(static_cast<int>(r), static_cast<int>(c), -v / scale);
  };
  for (const auto& t : tears_) {
    const Stream &torn = t->stream, &source = *t->source;
    const std::size_t n = torn.z.size(), o = t->offset;
    row(o, torn.flow, source.flow, t->flow_scale);
    for (std::size_t i = 0; i < n; ++i) row(o + 1 + i, torn.z[i], source.z[i], 1.0);
    row(o + n + 1, torn.h, source.h, 0.01);
    row(o + n + 2, torn.P, source.P, 1.0);
  }
}

void Flowsheet::jacobian(SparseMat& J) const {
  const auto m = idx(size());
  J.resize(m, m);
  J.setFromTriplets(triplets_.begin(), triplets_.end());
}

void Flowsheet::jacobian(Eigen::MatrixXd& J) const {
  const auto m = idx(size());
  J.setZero(m, m);
  // Adds rather than assigns, because entries may repeat a position; setFromTriplets sums them in
  // the sparse version in the same way.
  for (const auto& t : triplets_) J(t.row(), t.col()) += t.value();
}

bool Flowsheet::after_solve(const Vec& u) {
  bool again = false;
  for (std::size_t i = 0; i < units_.size(); ++i) again = units_[i]->after_converged(slice(u, i)) || again;
  return again;
}

bool Flowsheet::before_step(const Vec& predicted) {
  bool paid = false;
  for (std::size_t i = 0; i < units_.size(); ++i) paid = units_[i]->prepare_step(slice(predicted, i)) || paid;
  return paid;
}

double Flowsheet::step_limit(const Vec& u, const Vec& du) const {
  double lambda = 1.0;
  for (std::size_t j = 0; j < quantities_.size(); ++j) {
    const auto k = idx(j);
    const Quantity& q = quantities_[j];
    switch (q.kind) {
      case Kind::mole_fraction:
      case Kind::amount:
      case Kind::pressure:
        // A mole fraction held at zero (project) does not shorten the step: one already at zero
        // stays there, and one the step takes below zero is set to zero, since a component that is
        // absent at the solution would otherwise cut every step by the same factor and Newton
        // would only converge linearly.
        if (q.nonnegative) break;
        // Stops at 80 % of the way to zero: a value of 0.1 with a change of -0.4 gives 0.8 * 0.1 /
        // 0.4 = 0.2 and lands on 0.02.
        if (du[k] < 0.0 && u[k] + du[k] < 0.0) lambda = std::min(lambda, 0.8 * u[k] / -du[k]);
        break;
      case Kind::temperature:
        // A change of 50 K gives a fraction of 0.4, which applies to the whole step and not just
        // to this temperature.
        if (std::fabs(du[k]) > 20.0) lambda = std::min(lambda, 20.0 / std::fabs(du[k]));
        break;
      default: break;
    }
  }
  // A value already at zero that the step would lower gives a fraction of 0; the floor keeps the
  // step from vanishing.
  return std::max(lambda, 1e-6);
}

void Flowsheet::project(Vec& u) const {
  for (std::size_t j = 0; j < quantities_.size(); ++j)
    if (quantities_[j].nonnegative) u[idx(j)] = std::max(u[idx(j)], 0.0);
}

// values() must append in exactly this order, since a value is matched to its column by position
// alone.
std::vector<Column> Flowsheet::columns() const {
  std::vector<Column> c;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const std::string& id = units_[i]->id();
    for (std::size_t j = placed_[i].offset; j < placed_[i].offset + placed_[i].count; ++j)
      c.push_back({id + "." + quantities_[j].name, quantities_[j].kind, id});
    for (const Quantity& q : units_[i]->reported()) c.push_back({id + "." + q.name, q.kind, id});
  }
  for (std::size_t j = unit_unknowns_; j < quantities_.size(); ++j)
    c.push_back({owners_[j] + "." + quantities_[j].name, quantities_[j].kind, owners_[j]});
  return c;
}

std::vector<double> Flowsheet::values(const Vec& u, double t_s) const {
  std::vector<double> v;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const VecView part = slice(u, i);
    v.insert(v.end(), part.begin(), part.end());
    // Appends to v, and has to add as many values, in the same order, as the unit's reported()
    // lists.
    units_[i]->report(part, t_s, v);
  }
  for (std::size_t j = unit_unknowns_; j < quantities_.size(); ++j) v.push_back(u[idx(j)]);
  return v;
}

std::string Flowsheet::why_not_solved(const Vec& u) const {
  std::string why;
  for (std::size_t i = 0; i < units_.size(); ++i)
    if (std::string w = units_[i]->why_not_solved(slice(u, i)); !w.empty()) why += (why.empty() ? "" : "; ") + w;
  return why;
}

std::string Flowsheet::unknown_name(std::size_t k) const {
  // An index past the last unknown gets a generic name instead of a read beyond the end of the
  // arrays.
  if (k < quantities_.size()) return owners_[k] + "." + quantities_[k].name;
  return "unknown " + std::to_string(k);
}

}  // namespace lpsim
