#include "local_properties.h"

#include <cmath>

#include "host_services.h"

namespace lpsim {

namespace {

constexpr int64_t kValuesAndDerivatives = 4;
constexpr int64_t kPrecall = 1, kRelease = 2, kNormalCall = 0;
constexpr int64_t kLiquid1 = 1;
constexpr std::size_t kFlash2StateWords = 8;
constexpr int64_t kStatusOk = 1, kStatusFailed = 4;

void put(PackedCall& c, std::size_t first, const Vec& v) {
  for (Eigen::Index i = 0; i < v.size(); ++i) c.in(first + static_cast<std::size_t>(i)) = v[i];
}

// Derivatives of a one-row result by the n composition entries, from its column first on.
void composition_row(const PackedCall& c, std::size_t first, std::size_t n, Vec& dz) {
  dz.resize(static_cast<Eigen::Index>(n));
  for (std::size_t j = 0; j < n; ++j) dz[static_cast<Eigen::Index>(j)] = c.deriv(0, first + j);
}

}  // namespace

void throw_module_failure(const char* procedure, const TerminalMessageSink* sink) {
  std::string m = std::string("the module's ") + procedure + " failed (status 4)";
  if (sink && !sink->last_error().empty()) m += ": " + sink->last_error();
  throw PropertyError(m);
}

LocalProperties::LocalProperties(const Module& module, int64_t host_record, const std::vector<std::string>& ids,
                                 bool k_relaxation, const TerminalMessageSink* sink)
    : sink_(sink), record_(host_record), n_(ids.size()), ids_(ids), k_relaxation_(k_relaxation),
      drum_{}, feed_{} {
  const char* why = "local mode";
  kvalues_ = module.entry(Entry::GPP0KX, why);
  h_liq_ = module.entry(Entry::GPPLEX, why);
  h_vap_ = module.entry(Entry::GPPVEX, why);
  rho_liq_ = module.entry(Entry::GPPLDX, why);
  rho_vap_ = module.entry(Entry::GPPVMX, why);
  mol_weight_ = module.entry(Entry::GPP0WX, why);
  stage_ = module.entry(Entry::SPYKXL, why);
  flash2_ = module.entry(Entry::GPL2PF, why);

  // pKValues: T, P, data set, liquid index -> K(n); derivative columns T, P, 0, 0.
  kv_at_ = {kv_.real(), kv_.real(), kv_.real(), 0};
  kv_.integer(kLiquid1);
  kv_at_.out = kv_.out_vector(n_);
  kv_.derivatives(n_, 4);
  // pEnth_Mol_Liq: T, z(n), data set, liquid index -> H.
  hl_at_ = {hl_.real(), hl_.vector(n_), hl_.real(), 0};
  hl_.integer(kLiquid1);
  hl_at_.out = hl_.out_scalar();
  hl_.derivatives(1, n_ + 3);
  // pEnth_Mol_Vap: T, P, z(n), data set -> H.
  hv_at_ = {hv_.real(), hv_.real(), hv_.vector(n_), hv_.real(), 0};
  hv_at_.out = hv_.out_scalar();
  hv_.derivatives(1, n_ + 3);
  // pDens_Mass_Liq: T, data set, liquid index -> kg/m3.
  rl_at_ = {rl_.real(), rl_.real(), 0};
  rl_.integer(kLiquid1);
  rl_at_.out = rl_.out_scalar();
  rl_.derivatives(1, 3);
  // pDens_mole_vap: T, P, data set -> kmol/m3.
  rv_at_ = {rv_.real(), rv_.real(), rv_.real(), 0};
  rv_at_.out = rv_.out_scalar();
  rv_.derivatives(1, 3);
  // pMolweight: z(n), data set -> kg/kmol.
  mw_at_ = {0, mw_.vector(n_), mw_.real(), 0};
  mw_at_.out = mw_.out_scalar();
  mw_.derivatives(1, n_ + 1);
  // pyKx (SPYKXL): y, x, E, s, T, P, component id, data set, liquid index -> r.
  st_at_.y = st_.real();
  st_at_.x = st_.real();
  st_.in(st_.real()) = 1.0;  // E: equilibrium stage
  st_.real();                // s = 0: no K-value correction
  st_at_.T = st_.real();
  st_at_.P = st_.real();
  st_at_.id = st_.text("");
  st_at_.ds = st_.real();
  st_.integer(kLiquid1);
  st_at_.out = st_.out_scalar();
  st_.derivatives(1, 9);
  lay_out(drum_);
  lay_out(feed_);
}

LocalProperties::~LocalProperties() {
  try {
    release();
  } catch (...) {
    // The release is best effort at the end of a run that already failed.
  }
}

void LocalProperties::evaluate(PackedCall& c, LM55IF_Procedure* entry, const char* procedure) {
  int64_t status = kStatusOk;
  c.call(entry, status, record_, nullptr, kValuesAndDerivatives);
  ++counters.evaluations;
  if (status == kStatusFailed) throw_module_failure(procedure, sink_);
}

void LocalProperties::lay_out(Flash2& f) {
  // pFlash2_par: T, P, x(n), y(n), L, K(n), hL, hV, rhoL, rhoV, MWL, MWV, relaxation -> data set.
  PackedCall& c = f.call;
  f.at.T = c.real();
  f.at.P = c.real();
  f.at.x = c.vector(n_);
  f.at.y = c.vector(n_);
  f.at.L = c.real();
  f.at.K = c.vector(n_);
  f.at.hL = c.real();
  f.at.hV = c.real();
  f.at.rhoL = c.real();
  f.at.rhoV = c.real();
  f.at.mwL = c.real();
  f.at.mwV = c.real();
  c.integer(k_relaxation_ ? 1 : 0);
  f.at.out = c.out_scalar();
  f.state.assign(kFlash2StateWords, 0.0);
}

double LocalProperties::flash2_parameters(Flash2& f, const StageState& s, int64_t icall) {
  PackedCall& c = f.call;
  c.in(f.at.T) = s.T_C;
  c.in(f.at.P) = s.P_bar;
  put(c, f.at.x, s.x);
  put(c, f.at.y, s.y);
  c.in(f.at.L) = s.liquid_fraction;
  int64_t status = kStatusOk;
  c.call(flash2_, status, record_, f.state.data(), icall);
  ++counters.parameter_calls;
  ++counters.platform_calls;
  if (status == kStatusFailed) throw_module_failure("pFlash2_par (LM55IF_GPL2PF)", sink_);
  return c.out(f.at.out);
}

void LocalProperties::precall(Flash2& f, const StageState& s) {
  std::fill(f.state.begin(), f.state.end(), 0.0);
  f.dataset = flash2_parameters(f, s, kPrecall);
  f.live = true;
  if (!(std::fabs(f.dataset) >= 0.5)) throw PropertyError("pFlash2_par's precall returned no data-set number");
  // The first normal call does the first-call work at the same state.
  f.dataset = std::fabs(flash2_parameters(f, s, kNormalCall));
}

void LocalProperties::start(const StageState& s) {
  release();
  precall(drum_, s);
  dataset_ = drum_.dataset;
}

bool LocalProperties::refresh(const StageState& s) {
  const double number = flash2_parameters(drum_, s, kNormalCall);
  dataset_ = drum_.dataset = std::fabs(number);
  if (number < 0.0) {
    ++counters.refreshes;
    return true;
  }
  return false;
}

void LocalProperties::release() {
  // The first call with ICALL = 2 releases the data sets of every procedure.
  if (!drum_.live && !feed_.live) return;
  int64_t status = kStatusOk;
  drum_.call.call(flash2_, status, record_, drum_.state.data(), kRelease);
  drum_.live = feed_.live = false;
  feed_state_.valid = false;
}

double LocalProperties::feed_enthalpy(double T, double P, const Vec& z) {
  if (feed_state_.valid && feed_state_.T == T && feed_state_.P == P && feed_state_.z == z) return feed_state_.h;
  // The feed is a liquid: pFlash2_par's first call finds its incipient vapour itself.
  StageState s{T, P, z, z, 1.0};
  if (!feed_.live)
    precall(feed_, s);
  else
    feed_.dataset = std::fabs(flash2_parameters(feed_, s, kNormalCall));
  Scalar h;
  liquid_enthalpy_from(feed_.dataset, T, z, h);
  feed_state_ = {true, T, P, h.value, z};
  return h.value;
}

void LocalProperties::equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) {
  out.r.resize(static_cast<Eigen::Index>(n_));
  out.dT.resize(out.r.size());
  out.dP.resize(out.r.size());
  out.dx.setZero(out.r.size(), out.r.size());
  out.dy.setZero(out.r.size(), out.r.size());
  st_.in(st_at_.T) = T;
  st_.in(st_at_.P) = P;
  st_.in(st_at_.ds) = dataset_;
  for (std::size_t i = 0; i < n_; ++i) {
    const auto k = static_cast<Eigen::Index>(i);
    st_.in(st_at_.y) = y[k];
    st_.in(st_at_.x) = x[k];
    st_.set_text(st_at_.id, ids_[i]);
    evaluate(st_, stage_, "pyKx (LM55IF_SPYKXL)");
    out.r[k] = st_.out(st_at_.out);
    out.dy(k, k) = st_.deriv(0, 0);
    out.dx(k, k) = st_.deriv(0, 1);
    out.dT[k] = st_.deriv(0, 4);
    out.dP[k] = st_.deriv(0, 5);
  }
}

void LocalProperties::vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) {
  // Bubble-point form sum(K x) = 1, with the local K-values and their T and P derivatives; at
  // the solution y = K x, so it states the same as sum(y) = 1.
  (void)y;
  kv_.in(kv_at_.T) = T;
  kv_.in(kv_at_.P) = P;
  kv_.in(kv_at_.ds) = dataset_;
  evaluate(kv_, kvalues_, "pKValues (LM55IF_GPP0KX)");
  out.value = -1.0;
  out.dT = out.dP = 0.0;
  out.dx.resize(x.size());
  out.dy.setZero(x.size());
  for (std::size_t i = 0; i < n_; ++i) {
    const auto k = static_cast<Eigen::Index>(i);
    const double K = kv_.out(kv_at_.out + i);
    out.value += K * x[k];
    out.dT += kv_.deriv(i, 0) * x[k];
    out.dP += kv_.deriv(i, 1) * x[k];
    out.dx[k] = K;
  }
}

void LocalProperties::liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) {
  (void)P;  // the local liquid enthalpy does not depend on pressure
  liquid_enthalpy_from(dataset_, T, x, out);
}

void LocalProperties::liquid_enthalpy_from(double dataset, double T, const Vec& x, Scalar& out) {
  hl_.in(hl_at_.T) = T;
  put(hl_, hl_at_.z, x);
  hl_.in(hl_at_.ds) = dataset;
  evaluate(hl_, h_liq_, "pEnth_Mol_Liq (LM55IF_GPPLEX)");
  out.value = hl_.out(hl_at_.out);
  out.dT = hl_.deriv(0, 0);
  out.dP = 0.0;
  composition_row(hl_, 1, n_, out.dz);
}

void LocalProperties::vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) {
  hv_.in(hv_at_.T) = T;
  hv_.in(hv_at_.P) = P;
  put(hv_, hv_at_.z, y);
  hv_.in(hv_at_.ds) = dataset_;
  evaluate(hv_, h_vap_, "pEnth_Mol_Vap (LM55IF_GPPVEX)");
  out.value = hv_.out(hv_at_.out);
  out.dT = hv_.deriv(0, 0);
  out.dP = hv_.deriv(0, 1);
  composition_row(hv_, 2, n_, out.dz);
}

void LocalProperties::liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) {
  (void)P;
  // Molar volume = molar weight / mass density. The molar weight is asked for the normalised
  // composition: pMolweight counts a missing fraction as a pseudo-component of 75 kg/kmol,
  // which would put a kink at sum(x) = 1 where Newton converges.
  const double S = x.sum();
  const Vec xn = x / S;
  put(mw_, mw_at_.z, xn);
  mw_.in(mw_at_.ds) = dataset_;
  evaluate(mw_, mol_weight_, "pMolweight (LM55IF_GPP0WX)");
  rl_.in(rl_at_.T) = T;
  rl_.in(rl_at_.ds) = dataset_;
  evaluate(rl_, rho_liq_, "pDens_Mass_Liq (LM55IF_GPPLDX)");
  const double M = mw_.out(mw_at_.out), rho = rl_.out(rl_at_.out);
  out.value = M / rho;
  out.dT = -M * rl_.deriv(0, 0) / (rho * rho);
  out.dP = 0.0;
  Vec g;
  composition_row(mw_, 0, n_, g);
  // d M(x / S) / dx_j = (g_j - sum_i g_i xn_i) / S
  out.dz = (g.array() - g.dot(xn)) / (S * rho);
}

void LocalProperties::vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) {
  rv_.in(rv_at_.T) = T;
  rv_.in(rv_at_.P) = P;
  rv_.in(rv_at_.ds) = dataset_;
  evaluate(rv_, rho_vap_, "pDens_mole_vap (LM55IF_GPPVMX)");
  const double rho = rv_.out(rv_at_.out);
  out.value = 1.0 / rho;
  out.dT = -rv_.deriv(0, 0) / (rho * rho);
  out.dP = -rv_.deriv(0, 1) / (rho * rho);
  out.dz.setZero(y.size());
}

}  // namespace lpsim
