#include "module_case.h"

#include <cmath>
#include <stdexcept>

#include "packed_call.h"
#include "thermoplatform/platform.h"

namespace validation {
namespace {

constexpr int64_t kPrecall = 1, kRelease = 2, kValuesOnly = 0;
constexpr int64_t kStatusOk = 1, kStatusFailed = 4;
constexpr double kFirstCallMarker = 999.0;
constexpr double kUnspecifiedPressure_bar = 0.0012339999666437507;  // the host's 0.001234f
constexpr std::size_t kStateWords = 8;

lpsim::Vec to_vec(const std::vector<double>& v) { return Eigen::Map<const lpsim::Vec>(v.data(), static_cast<Eigen::Index>(v.size())); }

void check(int64_t status, const char* procedure, const lpsim::TerminalMessageSink& sink) {
  if (status == kStatusFailed) lpsim::throw_module_failure(procedure, &sink);
}

}  // namespace

ModuleCase::ModuleCase(const std::vector<std::string>& ids, const std::string& method, const std::string& module_path) {
  case_.name = "validation";
  case_.components = ids;
  case_.property_method = method;
  session_ = std::make_unique<lpsim::Session>(case_, module_path, true);
  rigorous_ = std::make_unique<lpsim::RigorousProperties>(session_->module(), call_record(), ids.size(), &session_->sink());
}

ModuleCase::~ModuleCase() {
  local_.reset();  // releases its data sets while the module is still loaded
  rigorous_.reset();
}

BubblePoint ModuleCase::bubble_point(double T_C, const std::vector<double>& x) {
  const std::size_t n = x.size();
  // pFlash2_par: T, P, x(n), y(n), L, K(n), hL, hV, rhoL, rhoV, MWL, MWV, relaxation -> data set.
  lpsim::PackedCall c;
  const std::size_t T = c.real(), P = c.real(), xs = c.vector(n), ys = c.vector(n), L = c.real();
  c.vector(n);
  for (int k = 0; k < 6; ++k) c.real();
  c.integer(0);
  c.out_scalar();
  c.in(T) = T_C;
  c.in(P) = kUnspecifiedPressure_bar;
  for (std::size_t i = 0; i < n; ++i) c.in(xs + i) = x[i];
  c.in(L) = 1.0;  // all liquid: the first call finds the incipient vapour
  std::vector<double> state(kStateWords, 0.0);
  state[0] = kFirstCallMarker;  // the precall is also the first call
  LM55IF_Procedure* flash2 = session_->module().entry(lpsim::Entry::GPL2PF, "the bubble-pressure marker");
  int64_t status = kStatusOk;
  c.call(flash2, status, call_record(), state.data(), kPrecall);
  BubblePoint b;
  b.converged = status == kStatusOk;
  b.P_Pa = c.in(P) * 1e5;
  for (std::size_t i = 0; i < n; ++i) b.y.push_back(c.in(ys + i));
  int64_t released = kStatusOk;
  c.call(flash2, released, call_record(), state.data(), kRelease);
  return b;
}

void ModuleCase::fit(double T_C, double P_bar, const std::vector<double>& x, const std::vector<double>& y, double L) {
  local_.reset();
  local_ = std::make_unique<lpsim::LocalProperties>(session_->module(), call_record(), case_.components, false,
                                                    &session_->sink());
  x_ = to_vec(x);
  y_ = to_vec(y);
  local_->start({T_C, P_bar, x_, y_, L});
}

void ModuleCase::phase_values(lpsim::PropertyMethod& method, double T_C, double P_bar, PhaseProperties& p) {
  lpsim::Scalar s;
  method.liquid_enthalpy(T_C, P_bar, x_, s);
  p.HL = s.value;
  method.vapour_enthalpy(T_C, P_bar, y_, s);
  p.HV = s.value;
  method.liquid_molar_volume(T_C, P_bar, x_, s);
  p.rhoL = 1.0 / s.value;
  method.vapour_molar_volume(T_C, P_bar, y_, s);
  p.rhoV = 1.0 / s.value;
}

PhaseProperties ModuleCase::local(double T_C, double P_bar) {
  if (!local_) throw std::logic_error("local models asked for before a fit");
  const std::size_t n = case_.components.size();
  PhaseProperties p;
  // pKValues: T, P, data set, liquid index -> K(n).
  lpsim::PackedCall kv;
  const std::size_t T = kv.real(), P = kv.real(), ds = kv.real();
  kv.integer(1);
  const std::size_t out = kv.out_vector(n);
  kv.in(T) = T_C;
  kv.in(P) = P_bar;
  kv.in(ds) = local_->dataset();
  int64_t status = kStatusOk;
  kv.call(session_->module().entry(lpsim::Entry::GPP0KX, "local K-values"), status, call_record(), nullptr,
          kValuesOnly);
  check(status, "pKValues (LM55IF_GPP0KX)", session_->sink());
  for (std::size_t i = 0; i < n; ++i) p.K.push_back(kv.out(out + i));
  phase_values(*local_, T_C, P_bar, p);
  return p;
}

PhaseProperties ModuleCase::rigorous(double T_C, double P_bar) {
  const int64_t n = static_cast<int64_t>(case_.components.size());
  PhaseProperties p;
  p.K.assign(static_cast<std::size_t>(n), 0.0);
  int64_t status = kStatusOk, record = call_record();
  TK_KValues(&T_C, &P_bar, x_.data(), &n, y_.data(), &n, p.K.data(), &n, &status, &record);
  if (status == kStatusFailed) throw std::runtime_error("the platform's TK_KValues failed");
  rigorous_->begin_solve();
  phase_values(*rigorous_, T_C, P_bar, p);
  return p;
}

}  // namespace validation
