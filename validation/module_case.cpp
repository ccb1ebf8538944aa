/*
 * Reads phase properties at a chosen temperature and pressure from two sources: local models
 * fitted inside the module, and the platform's rigorous calls. The constructor opens a session and
 * the rigorous stage on it; fit then builds the local stage and stores the phase compositions in
 * x_ and y_. Both local and rigorous evaluate at those stored compositions, so fit has to come
 * before either. The bubble_point method needs only the session and leaves the fitted state alone.
 */
#include "module_case.h"

#include <cmath>
#include <stdexcept>

#include "localprops/host_abi.h"
#include "modulelink/module_bindings.h"
#include "thermoplatform/platform.h"

namespace validation {
namespace {

constexpr double kFirstCallMarker = 999.0;
constexpr double kUnspecifiedPressure_bar = 0.0012339999666437507;  // the host's 0.001234f
constexpr std::size_t kStateWords = 8;

// The map only views v's memory; returning a Vec copies the numbers, so the result does not depend
// on v afterwards.
lpsim::Vec to_vec(const std::vector<double>& v) { return Eigen::Map<const lpsim::Vec>(v.data(), static_cast<Eigen::Index>(v.size())); }

}  // namespace

ModuleCase::ModuleCase(const std::vector<std::string>& ids, const std::string& method, const std::string& module_path) {
  case_.name = "validation";
  case_.components = ids;
  case_.property_method = method;
  // The session takes case_, so its fields are filled in first, and the rigorous provider needs
  // the session's module and call record.
  session_ = std::make_unique<lpsim::Session>(case_, module_path, true);
  rigorous_provider_ =
      std::make_unique<lpsim::RigorousProvider>(session_->module(), call_record(), ids.size(), &session_->sink());
  rigorous_ = rigorous_provider_->two_phase_stage("validation");
}

// Each stage goes before the provider that made it. The session_ member is destroyed only after
// this body has run, so it outlasts both providers.
ModuleCase::~ModuleCase() {
  local_.reset();
  local_provider_.reset();  // releases its data sets while the module is still loaded
  rigorous_.reset();
  rigorous_provider_.reset();
}

BubblePoint ModuleCase::bubble_point(double T_C, const std::vector<double>& x) {
  const std::size_t n = x.size();
  lpsim::Flash2Binding flash2(session_->module(), n, false, "the bubble-pressure marker");
  lpsim::PackedCall& c = flash2.call;
  c.set(flash2.T, T_C);
  c.set(flash2.P, kUnspecifiedPressure_bar);
  c.set(flash2.x, to_vec(x));
  c.set(flash2.L, 1.0);  // all liquid: the first call finds the incipient vapour
  std::vector<double> state(kStateWords, 0.0);
  state[0] = kFirstCallMarker;  // the precall is also the first call
  int64_t status = LP_STATUS_OK;
  c.call(flash2.entry, status, call_record(), state.data(), LP_ICALL_PRECALL);
  BubblePoint b;
  // P and y are copied out whatever the status, so a caller must test converged before using them.
  b.converged = status == LP_STATUS_OK;
  b.P_Pa = c.get(flash2.P) * 1e5;
  for (std::size_t i = 0; i < n; ++i) b.y.push_back(c.get(flash2.y, i));
  int64_t released = LP_STATUS_OK;
  // The release gets the same state array as the precall, but its own status, so converged reports
  // on the first call alone.
  c.call(flash2.entry, released, call_record(), state.data(), LP_ICALL_RELEASE);
  return b;
}

void ModuleCase::fit(double T_C, double P_bar, const std::vector<double>& x, const std::vector<double>& y, double L) {
  // The old stage and then its provider are dropped before a new provider is made, so the earlier
  // data set is released first.
  local_.reset();
  local_provider_.reset();
  local_provider_ = std::make_unique<lpsim::LocalProvider>(session_->module(), call_record(), case_.components, false,
                                                           lpsim::kDefaultModelErrorLimit, &session_->sink());
  local_ = local_provider_->two_phase_stage("validation");
  x_ = to_vec(x);
  y_ = to_vec(y);
  lpsim::StageState state;
  state.T_C = T_C;
  state.P_bar = P_bar;
  state.x = x_;
  state.y = y_;
  state.liquid_fraction = L;
  local_->start(state);
}

// Both stages are read through this one routine, liquid terms at x_ and vapour terms at y_, so
// local and rigorous figures differ only by their source. The stages give molar volumes, which are
// inverted to densities: 0.05 m3/kmol becomes 20 kmol/m3.
void ModuleCase::phase_values(lpsim::StageProperties& stage, double T_C, double P_bar, PhaseProperties& p) {
  lpsim::Scalar s;
  stage.liquid_enthalpy(T_C, P_bar, x_, s);
  p.HL = s.value;
  stage.vapour_enthalpy(T_C, P_bar, y_, s);
  p.HV = s.value;
  stage.liquid_molar_volume(T_C, P_bar, x_, s);
  p.rhoL = 1.0 / s.value;
  stage.vapour_molar_volume(T_C, P_bar, y_, s);
  p.rhoV = 1.0 / s.value;
}

PhaseProperties ModuleCase::local(double T_C, double P_bar) {
  if (!local_) throw std::logic_error("local models asked for before a fit");
  PhaseProperties p;
  // The local bubble-point summation sum(K x) - 1 comes from pKValues; its derivative by x_i is
  // the local K_i at this state.
  lpsim::SummationRow row;
  local_->vapour_summation(T_C, P_bar, x_, y_, row);
  p.K.assign(row.dx.data(), row.dx.data() + row.dx.size());
  phase_values(*local_, T_C, P_bar, p);
  return p;
}

PhaseProperties ModuleCase::rigorous(double T_C, double P_bar) {
  const int64_t n = static_cast<int64_t>(case_.components.size());
  PhaseProperties p;
  // TK_KValues writes through a bare pointer, so K must already have its n entries.
  p.K.assign(static_cast<std::size_t>(n), 0.0);
  int64_t status = LP_STATUS_OK, record = call_record();
  TK_KValues(&T_C, &P_bar, x_.data(), &n, y_.data(), &n, p.K.data(), &n, &status, &record);
  // Only TP_STATUS_FAILED stops the evaluation; with any other status the K-values are used.
  if (status == TP_STATUS_FAILED) throw std::runtime_error("the platform's TK_KValues failed");
  rigorous_->begin_solve();
  phase_values(*rigorous_, T_C, P_bar, p);
  return p;
}

}  // namespace validation
