#include "flowsheet/flowsheet.h"

#include <algorithm>
#include <cmath>

namespace lpsim {

namespace {

// A stream's names: "id.port" always, and "id" alone for a unit's only outlet.
bool names_stream(const std::string& name, const std::string& id, const std::vector<std::string>& ports,
                  std::size_t port) {
  return name == id + "." + ports[port] || (ports.size() == 1 && name == id);
}

std::string stream_name(const std::string& id, const std::vector<std::string>& ports, std::size_t port) {
  return ports.size() == 1 ? id : id + "." + ports[port];
}

}  // namespace

UnitOperation& Flowsheet::add(std::unique_ptr<UnitOperation> unit, const std::vector<std::string>& inlets) {
  for (const auto& u : units_)
    if (u->id() == unit->id()) throw FlowsheetError("two units are named \"" + unit->id() + "\"");
  if (inlets.size() != unit->inlet_count())
    throw FlowsheetError("unit \"" + unit->id() + "\" (" + unit->type() + ") takes " +
                         std::to_string(unit->inlet_count()) + " inlet streams, given " +
                         std::to_string(inlets.size()));
  for (std::size_t k = 0; k < inlets.size(); ++k) {
    const Stream* found = nullptr;
    for (std::size_t i = 0; i < units_.size() && !found; ++i) {
      const auto ports = units_[i]->outlet_ports();
      for (std::size_t p = 0; p < ports.size() && !found; ++p)
        if (names_stream(inlets[k], units_[i]->id(), ports, p)) found = &units_[i]->outlets_[p];
    }
    if (!found) {
      std::string list;
      for (const auto& s : stream_names()) list += (list.empty() ? "" : ", ") + s;
      throw FlowsheetError("unit \"" + unit->id() + "\": no stream \"" + inlets[k] + "\" comes from a unit before it" +
                           (list.empty() ? std::string(" (there is none yet)") : "; the streams are: " + list));
    }
    // One stream enters one unit: naming it twice would count its material twice.
    std::vector<const UnitOperation*> all;
    for (const auto& other : units_) all.push_back(other.get());
    all.push_back(unit.get());
    for (const UnitOperation* other : all)
      for (const Stream* s : other->inlets_)
        if (s == found)
          throw FlowsheetError("unit \"" + unit->id() + "\": the stream \"" + inlets[k] + "\" already enters unit \"" +
                               other->id() + "\"");
    unit->connect_inlet(k, found);
  }
  auto placed = std::make_unique<Placed>();
  placed->offset = unknowns_;
  placed->holdup_offset = holdups_;
  placed->unknowns = unit->unknowns();
  unit->outlets_.resize(unit->outlet_ports().size());
  unknowns_ += placed->unknowns.size();
  holdups_ += unit->holdup_count();
  placed_.push_back(std::move(placed));
  units_.push_back(std::move(unit));
  return *units_.back();
}

std::vector<std::string> Flowsheet::stream_names() const {
  std::vector<std::string> names;
  for (const auto& u : units_) {
    const auto ports = u->outlet_ports();
    for (std::size_t p = 0; p < ports.size(); ++p) names.push_back(stream_name(u->id(), ports, p));
  }
  return names;
}

void Flowsheet::at_time(double t_s) {
  for (auto& u : units_) u->at_time(t_s);
}

void Flowsheet::start() {
  for (auto& u : units_) u->start();
}

Vec Flowsheet::initial_guess() {
  Vec u = Vec::Zero(static_cast<Eigen::Index>(unknowns_));
  for (std::size_t i = 0; i < units_.size(); ++i) {
    VecRef part = u.segment(static_cast<Eigen::Index>(placed_[i]->offset),
                            static_cast<Eigen::Index>(placed_[i]->unknowns.size()));
    units_[i]->initial_guess(part);
  }
  return u;
}

void Flowsheet::begin_solve() {
  for (auto& u : units_) u->begin_solve();
}

void Flowsheet::evaluate(const Vec& u, const Accumulation& acc, Vec& R, Vec& holdups) {
  const auto m = static_cast<Eigen::Index>(unknowns_);
  R.setZero(m);
  holdups.setZero(static_cast<Eigen::Index>(holdups_));
  triplets_.clear();
  for (std::size_t i = 0; i < units_.size(); ++i) {
    Placed& p = *placed_[i];
    UnitEquations eq(p.offset, p.holdup_offset, acc, R, triplets_);
    VecRef held = holdups.segment(static_cast<Eigen::Index>(p.holdup_offset),
                                  static_cast<Eigen::Index>(units_[i]->holdup_count()));
    units_[i]->evaluate(slice(u, i), eq, held);
  }
}

void Flowsheet::jacobian(SparseMat& J) const {
  const auto m = static_cast<Eigen::Index>(unknowns_);
  J.resize(m, m);
  J.setFromTriplets(triplets_.begin(), triplets_.end());
}

void Flowsheet::jacobian(Eigen::MatrixXd& J) const {
  const auto m = static_cast<Eigen::Index>(unknowns_);
  J.setZero(m, m);
  for (const auto& t : triplets_) J(t.row(), t.col()) += t.value();
}

bool Flowsheet::after_converged(const Vec& u) {
  bool again = false;
  for (std::size_t i = 0; i < units_.size(); ++i) again = units_[i]->after_converged(slice(u, i)) || again;
  return again;
}

bool Flowsheet::prepare_step(const Vec& predicted) {
  bool paid = false;
  for (std::size_t i = 0; i < units_.size(); ++i) paid = units_[i]->prepare_step(slice(predicted, i)) || paid;
  return paid;
}

double Flowsheet::step_limit(const Vec& u, const Vec& du) const {
  double lambda = 1.0;
  for (const auto& p : placed_) {
    for (std::size_t j = 0; j < p->unknowns.size(); ++j) {
      const auto k = static_cast<Eigen::Index>(p->offset + j);
      const Quantity& q = p->unknowns[j];
      switch (q.kind) {
        case Kind::mole_fraction:
        case Kind::amount:
        case Kind::pressure:
          // A mole fraction held at zero (project) does not shorten the step: one already at zero
          // stays there, and one the step takes below zero is set to zero, since a component that is
          // absent at the solution would otherwise cut every step by the same factor and Newton
          // would only converge linearly.
          if (q.nonnegative) break;
          if (du[k] < 0.0 && u[k] + du[k] < 0.0) lambda = std::min(lambda, 0.8 * u[k] / -du[k]);
          break;
        case Kind::temperature:
          if (std::fabs(du[k]) > 20.0) lambda = std::min(lambda, 20.0 / std::fabs(du[k]));
          break;
        default: break;
      }
    }
  }
  return std::max(lambda, 1e-6);
}

void Flowsheet::project(Vec& u) const {
  for (const auto& p : placed_)
    for (std::size_t j = 0; j < p->unknowns.size(); ++j)
      if (p->unknowns[j].nonnegative) {
        const auto k = static_cast<Eigen::Index>(p->offset + j);
        u[k] = std::max(u[k], 0.0);
      }
}

std::vector<Column> Flowsheet::columns() const {
  std::vector<Column> c;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const std::string& id = units_[i]->id();
    for (const Quantity& q : placed_[i]->unknowns) c.push_back({id + "." + q.name, q.kind, id});
    for (const Quantity& q : units_[i]->reported()) c.push_back({id + "." + q.name, q.kind, id});
  }
  return c;
}

std::vector<double> Flowsheet::values(const Vec& u, double t_s) const {
  std::vector<double> v;
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const VecView part = slice(u, i);
    v.insert(v.end(), part.begin(), part.end());
    units_[i]->report(part, t_s, v);
  }
  return v;
}

std::string Flowsheet::why_not_solved(const Vec& u) const {
  std::string why;
  for (std::size_t i = 0; i < units_.size(); ++i)
    if (std::string w = units_[i]->why_not_solved(slice(u, i)); !w.empty()) why += (why.empty() ? "" : "; ") + w;
  return why;
}

std::string Flowsheet::unknown_name(std::size_t k) const {
  for (std::size_t i = 0; i < units_.size(); ++i) {
    const Placed& p = *placed_[i];
    if (k >= p.offset && k < p.offset + p.unknowns.size()) return units_[i]->id() + "." + p.unknowns[k - p.offset].name;
  }
  return "unknown " + std::to_string(k);
}

}  // namespace lpsim
