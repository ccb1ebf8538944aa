/*
 * Evaluates phase properties from one fitted data set through the module's procedures, and
 * measures how far a refit moved them. Every evaluation passes the current data-set number, so
 * changing that member redirects all later calls. Derivatives are requested only when the provider
 * needs them and are otherwise returned as zeros. After a refit, the raise functions collect the
 * largest errors, and solve_again records them and decides whether the step is repeated.
 */
#include "properties/local/dataset_phases.h"

#include <cmath>
#include <initializer_list>

#include "numerics/index.h"

namespace lpsim {

namespace {

constexpr double kKelvinOffset = 273.15;

}  // namespace

DatasetPhases::DatasetPhases(LocalContext& p, int64_t u)
    : p_(p), n_(p.ids.size()), kv_(p.module, n_, kLocalMode), hl_(p.module, n_, kLocalMode),
      hv_(p.module, n_, kLocalMode), rl_(p.module, kLocalMode), rv_(p.module, kLocalMode), mw_(p.module, n_, kLocalMode),
      st_(p.module, kLocalMode) {
  // The liquid's number is fixed for the object's life, so it is written once here and the
  // evaluations leave its slots alone.
  kv_.call.set_integer(kv_.liquid, u);
  hl_.call.set_integer(hl_.liquid, u);
  rl_.call.set_integer(rl_.liquid, u);
  st_.call.set_integer(st_.liquid, u);
}

// Each binding keeps its own answer, so all seven are cleared together; one left out could still
// return its old answer while reuse_answers is set.
void DatasetPhases::forget_answers() {
  for (Binding* b : std::initializer_list<Binding*>{&kv_, &hl_, &hv_, &rl_, &rv_, &mw_, &st_}) b->forget_answer();
}

void DatasetPhases::call(Binding& b, bool derivatives) {
  if (reuse_answers)
    evaluate_unless_answered(b, p_.host_record, p_.sink, p_.tally().counters, derivatives);
  else
    evaluate(b, p_.host_record, p_.sink, p_.tally().counters, derivatives);
}

// Two separate questions: enthalpy slopes may be wanted when the other derivatives are not.
bool DatasetPhases::jacobian() const { return p_.provider.needs_all(); }
bool DatasetPhases::enthalpy_derivatives() const { return p_.provider.needs_enthalpies(); }

// One call per component, each with only its own x and y, so dx and dy are diagonal.
void DatasetPhases::equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) {
  const auto n = idx(n_);
  out.r.resize(n);
  out.dT.resize(n);
  out.dP.resize(n);
  out.dx.setZero(n, n);
  out.dy.setZero(n, n);
  PackedCall& c = st_.call;
  c.set(st_.T, T);
  c.set(st_.P, P);
  c.set(st_.dataset, dataset);
  const bool derivatives = jacobian();
  // The resize above leaves the entries undefined, and the loop fills them only with derivatives
  // on.
  if (!derivatives) out.dT.setZero(n), out.dP.setZero(n);
  for (Eigen::Index k = 0; k < n; ++k) {
    c.set(st_.y, y[k]);
    c.set(st_.x, x[k]);
    c.set_text(st_.id, p_.ids[static_cast<std::size_t>(k)]);
    call(st_, derivatives);
    out.r[k] = c.get(st_.r);
    if (!derivatives) continue;
    out.dy(k, k) = c.d(st_.r, st_.y);
    out.dx(k, k) = c.d(st_.r, st_.x);
    out.dT[k] = c.d(st_.r, st_.T);
    out.dP[k] = c.d(st_.r, st_.P);
  }
}

// Returns a reference to a member that the next call overwrites; copy it to keep it. Null dT or dP
// means not wanted, and with both null no derivatives are requested.
const Vec& DatasetPhases::K(double T, double P, Vec* dT, Vec* dP) {
  kv_.call.set(kv_.T, T);
  kv_.call.set(kv_.P, P);
  kv_.call.set(kv_.dataset, dataset);
  const bool derivatives = (dT || dP) && jacobian();
  call(kv_, derivatives);
  const auto n = idx(n_);
  K_.resize(n);
  if (dT) dT->resize(n);
  if (dP) dP->resize(n);
  for (std::size_t i = 0; i < n_; ++i) {
    const auto k = idx(i);
    K_[k] = kv_.call.get(kv_.K, i);
    if (dT) (*dT)[k] = derivatives ? kv_.call.d(kv_.K, i, kv_.T) : 0.0;
    if (dP) (*dP)[k] = derivatives ? kv_.call.d(kv_.K, i, kv_.P) : 0.0;
  }
  return K_;
}

void DatasetPhases::liquid_enthalpy(double T, const Vec& x, Scalar& out) {
  PackedCall& c = hl_.call;
  c.set(hl_.T, T);
  c.set(hl_.x, x);
  c.set(hl_.dataset, dataset);
  const bool derivatives = enthalpy_derivatives();
  call(hl_, derivatives);
  out.value = c.get(hl_.h);
  // The procedure gets no pressure, so the slope by P is exactly 0 in this model.
  out.dP = 0.0;
  if (!derivatives) {
    out.dT = 0.0;
    out.dz.setZero(x.size());
    return;
  }
  out.dT = c.d(hl_.h, hl_.T);
  row_by(c, hl_.h, hl_.x, out.dz);
}

void DatasetPhases::vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) {
  PackedCall& c = hv_.call;
  c.set(hv_.T, T);
  c.set(hv_.P, P);
  c.set(hv_.y, y);
  c.set(hv_.dataset, dataset);
  const bool derivatives = enthalpy_derivatives();
  call(hv_, derivatives);
  out.value = c.get(hv_.h);
  if (!derivatives) {
    out.dT = out.dP = 0.0;
    out.dz.setZero(y.size());
    return;
  }
  out.dT = c.d(hv_.h, hv_.T);
  out.dP = c.d(hv_.h, hv_.P);
  row_by(c, hv_.h, hv_.y, out.dz);
}

double DatasetPhases::liquid_density(double T, double* dT) {
  rl_.call.set(rl_.T, T);
  rl_.call.set(rl_.dataset, dataset);
  // Without a place for the slope, the derivative is not requested at all.
  const bool derivatives = dT && jacobian();
  call(rl_, derivatives);
  if (dT) *dT = derivatives ? rl_.call.d(rl_.rho, rl_.T) : 0.0;
  return rl_.call.get(rl_.rho);
}

void DatasetPhases::liquid_molar_volume(double T, const Vec& x, Scalar& out) {
  const double S = x.sum();
  // Within a Newton solve x need not sum to 1, while the molar mass is taken of mole fractions.
  // The sum must not be 0.
  xn_ = x / S;
  mw_.call.set(mw_.z, xn_);
  mw_.call.set(mw_.dataset, dataset);
  const bool derivatives = jacobian();
  call(mw_, derivatives);
  double drho = 0.0;
  const double M = mw_.call.get(mw_.M), rho = liquid_density(T, &drho);
  out.value = M / rho;
  // From V = M / rho with M independent of T: dV/dT = -M rho' / rho^2.
  out.dT = -M * drho / (rho * rho);
  out.dP = 0.0;
  if (!derivatives) {
    out.dz.setZero(x.size());
    return;
  }
  // With g = (18, 44) and x = (1, 1), S is 2, the dot product 31 and the slopes of M are -6.5 and
  // 6.5: they cancel, as scaling x leaves M unchanged.
  row_by(mw_.call, mw_.M, mw_.z, g_);
  // d M(x / S) / dx_j = (g_j - sum_i g_i xn_i) / S
  out.dz = (g_.array() - g_.dot(xn_)) / (S * rho);
}

double DatasetPhases::vapour_density(double T, double P, double* dT, double* dP) {
  PackedCall& c = rv_.call;
  c.set(rv_.T, T);
  c.set(rv_.P, P);
  c.set(rv_.dataset, dataset);
  const bool derivatives = (dT || dP) && jacobian();
  call(rv_, derivatives);
  if (dT) *dT = derivatives ? c.d(rv_.rho, rv_.T) : 0.0;
  if (dP) *dP = derivatives ? c.d(rv_.rho, rv_.P) : 0.0;
  return c.get(rv_.rho);
}

void DatasetPhases::vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) {
  double dT = 0.0, dP = 0.0;
  const double rho = vapour_density(T, P, &dT, &dP);
  out.value = 1.0 / rho;
  out.dT = -dT / (rho * rho);
  out.dP = -dP / (rho * rho);
  // The density call takes no composition, so the volume does not depend on y here.
  out.dz.setZero(y.size());
}

// h_ is shared scratch, so the liquid's numbers are copied out before the vapour call overwrites
// them. Enthalpy derivatives must be on if the result goes to raise_vapour_liquid as used:
// otherwise cp is 0, and raise_enthalpy divides by it.
void DatasetPhases::values_at(double T, double P, const Vec& x, const Vec& y, VapourLiquidValues& v) {
  v.K = K(T, P);
  liquid_enthalpy(T, x, h_);
  v.h_liquid = h_.value;
  v.cp_liquid = h_.dT;
  vapour_enthalpy(T, P, y, h_);
  v.h_vapour = h_.value;
  v.cp_vapour = h_.dT;
  v.rho_liquid = liquid_density(T);
  v.rho_vapour = vapour_density(T, P);
}

// Reads from input slots, not outputs, for values a procedure has left in its arguments. The cp
// members are not set, so the result suits the fresh side of raise_vapour_liquid, which takes cp
// from used.
VapourLiquidValues written_back(const PackedCall& c, VectorIn K, RealIn h_liquid, RealIn h_vapour, RealIn rho_liquid,
                                RealIn rho_vapour) {
  VapourLiquidValues v;
  v.K.resize(idx(K.n));
  for (std::size_t i = 0; i < K.n; ++i) v.K[idx(i)] = c.get(K, i);
  v.h_liquid = c.get(h_liquid);
  v.h_vapour = c.get(h_vapour);
  v.rho_liquid = c.get(rho_liquid);
  v.rho_vapour = c.get(rho_vapour);
  return v;
}

void raise_vapour_liquid(ModelError& e, const VapourLiquidValues& used, const VapourLiquidValues& fresh, double T_C,
                         Eigen::Index skip) {
  using P = ModelProperty;
  // skip names one component whose K-value is left out; a negative index compares all of them.
  for (Eigen::Index i = 0; i < fresh.K.size(); ++i)
    if (i != skip) raise_relative(e, P::K, used.K[i], fresh.K[i]);
  raise_enthalpy(e, P::h_liquid, used.h_liquid, fresh.h_liquid, used.cp_liquid, T_C);
  raise_enthalpy(e, P::h_vapour, used.h_vapour, fresh.h_vapour, used.cp_vapour, T_C);
  raise_relative(e, P::rho_liquid, used.rho_liquid, fresh.rho_liquid);
  raise_relative(e, P::rho_vapour, used.rho_vapour, fresh.rho_vapour);
}

// Returns the data-set number with its sign. Only LP_STATUS_FAILED throws, and the call is counted
// before that check, so failed calls are counted too.
double call_parameters(Binding& b, std::vector<double>& state, int64_t icall, LocalContext& p, const std::string& label,
                       RealOut dataset) {
  int64_t status = LP_STATUS_OK;
  b.call.call(b.entry, status, p.host_record, state.data(), icall);
  ++p.tally().counters.parameter_calls;
  if (status == LP_STATUS_FAILED) throw_module_failure(b.procedure + " for " + label, p.sink);
  return b.call.get(dataset);
}

void require_dataset(double number, const std::string& procedures, const std::string& label) {
  // Negated so that NaN is refused as well: 0, 0.4 and NaN throw, while -3 passes.
  if (!(std::fabs(number) >= 0.5))
    throw PropertyError(procedures + " precall for " + label + " returned no data-set number");
}

bool would_solve_again(const LocalContext& p, const Refit& r) {
  if (r.beyond_tolerance) return true;
  for (std::size_t q = 0; q < kModelProperties; ++q)
    if (!(r.weight[q] * r.error.value[q] <= p.model_error_limit)) return true;
  return false;
}

bool solve_again(LocalContext& p, const Refit& r) {
  // Recorded before the decision, so the errors of accepted states reach the tally too.
  p.tally().model_error.raise(r.error);
  if (!would_solve_again(p, r)) return false;
  // Each repeat goes to one counter; the procedure's own signal takes precedence over the weighted
  // error.
  ++(r.beyond_tolerance ? p.tally().counters.refreshes : p.tally().counters.model_error_resolves);
  return true;
}

void raise_relative(ModelError& e, ModelProperty p, double used, double fresh) {
  // Relative to the fresh value: 1.02 used against 1.00 fresh gives 0.02.
  const double r = std::fabs(used - fresh) / std::fabs(fresh);
  if (!(r <= e[p])) e[p] = r;
}

void raise_enthalpy(ModelError& e, ModelProperty p, double used, double fresh, double cp, double T_C) {
  // cp times the absolute temperature is the scale, as an enthalpy may lie near 0. With cp = 0.2
  // at 26.85 C, a change of 0.6 gives 0.6 / (0.2 * 300) = 0.01.
  const double r = std::fabs(used - fresh) / (std::fabs(cp) * (T_C + kKelvinOffset));
  if (!(r <= e[p])) e[p] = r;
}

void unbounded_if_not_finite(ModelError& e) {
  // NaN cannot be ranked against other errors; infinity can, and with a positive weight it exceeds
  // any finite limit.
  for (double& x : e.value)
    if (!std::isfinite(x)) x = INFINITY;
}

}  // namespace lpsim
