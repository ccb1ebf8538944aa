/*
 * Wraps the platform's pointer-based solvers in functions that take and return vectors in host
 * order. Each solver function builds a Setup from the call record, reorders the composition into
 * kernel order, makes one solver call and turns the component results back. The record must belong
 * to an open property context, such as one held by a PlatformContext. A refused setup or a failed
 * liquid monitor throws, while the flash and the split report their outcome in the returned
 * struct.
 */
#include "platform_calls.h"

#include <cmath>
#include <stdexcept>

#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace validation {
namespace {

constexpr int64_t kBubblePointAtTemperature = 5;
constexpr int64_t kVapourLiquid = 2;
// Must match the number of w[...] arguments in the EQ_LiquidSplit call, w[0] to w[34].
constexpr int64_t kSplitWorkVectors = 35;

// What one TK_SetupCall hands out, and the reordering between host and kernel order.
struct Setup {
  // The first three are values copied out of the settings; list, map and options stay handles,
  // which HS_Int turns into pointers where they are used.
  int64_t n = 0, h1 = 0, h2 = 0, list = 0, map = 0, options = 0;

  explicit Setup(int64_t record) {
    int64_t settings = 0, flags = 0, weights = 0, status = TP_STATUS_OK;
    TK_SetupCall(&record, &settings, &list, &map, &flags, &weights, &options, &status);
    if (status == TP_STATUS_FAILED) throw std::runtime_error("the platform refused TK_SetupCall for call record " + std::to_string(record));
    // The three values lie in consecutive words starting at settings.
    n = *HS_Int(settings);
    h1 = *HS_Int(settings + 1);
    h2 = *HS_Int(settings + 2);
  }
  std::vector<int64_t> components() const { return {HS_Int(list), HS_Int(list) + n}; }
  // The map counts from 1: an entry of 3 at kernel position 0 means host index 2.
  std::size_t host_position(int64_t k) const { return static_cast<std::size_t>(HS_Int(map)[k] - 1); }
  // With map {3, 1, 2}, host {0.2, 0.3, 0.5} becomes kernel {0.5, 0.2, 0.3}. A host vector too
  // short for the map throws from at().
  std::vector<double> to_kernel(const std::vector<double>& host) const {
    std::vector<double> kernel(static_cast<std::size_t>(n));
    for (int64_t k = 0; k < n; ++k) kernel[static_cast<std::size_t>(k)] = host.at(host_position(k));
    return kernel;
  }
  // The inverse of to_kernel: with map {3, 1, 2}, kernel {0.5, 0.2, 0.3} goes back to {0.2, 0.3,
  // 0.5}. The kernel vector must hold n values, as its length is not checked.
  std::vector<double> to_host(const std::vector<double>& kernel) const {
    std::vector<double> host(static_cast<std::size_t>(n));
    for (int64_t k = 0; k < n; ++k) host[host_position(k)] = kernel[static_cast<std::size_t>(k)];
    return host;
  }
};

}  // namespace

PlatformContext::PlatformContext(const std::vector<std::string>& ids, const std::string& method) {
  // These pointers refer to the strings in ids, which stay alive throughout the open call.
  std::vector<const char*> names;
  for (const std::string& id : ids) names.push_back(id.c_str());
  const TpContextSpec definition{names.data(), static_cast<int64_t>(names.size()), method.c_str(), nullptr, nullptr};
  char message[512] = "";
  // Throwing here means the destructor does not run, so a refused context is never closed.
  if (tp_context_open(&definition, &record_, message, sizeof message) != TP_OK)
    throw std::runtime_error(std::string("the platform refused the property context: ") + message);
}

PlatformContext::~PlatformContext() { tp_context_close(record_); }

// Temperature and a vapour fraction of zero are given, and the pressure is an output. The
// composition x must follow the context's host order.
BubblePoint bubble_point(int64_t call_record, double T_K, const std::vector<double>& x) {
  const Setup s(call_record);
  const std::vector<int64_t> list = s.components();
  const std::vector<double> feed = s.to_kernel(x);
  const auto n = static_cast<std::size_t>(s.n);
  std::vector<double> K(n), x1(n), x2(n), y(n), phil(n), phiv(n), w1(3 * n + 10), w2(3 * n + 10);
  const int64_t spec = kVapourLiquid, level = 0, no_estimate = 0;
  const double vapour_fraction = 0.0, tolerance = 1e-10;
  double vf = 0, P = 0, h = 0, beta2 = 0, iterations = 0;
  // Starts at a value other than 0, so a status left unwritten would not pass for convergence.
  int64_t status = -1;
  EQ_Flash(&kBubblePointAtTemperature, &T_K, &vapour_fraction, feed.data(), &s.n, list.data(), &spec, &level, &s.h2,
           &tolerance, HS_Int(s.options), &HS_USER_CONTROL[6], &HS_USER_CONTROL[7], &s.h1, &vf, &P, &h, &beta2,
           &iterations, K.data(), x1.data(), x2.data(), y.data(), phil.data(), phiv.data(), &no_estimate, w1.data(),
           w2.data(), &status);
  BubblePoint b;
  b.converged = status == 0;
  // Without convergence P_Pa stays 0 and y stays empty, so check converged before indexing y.
  if (b.converged) {
    b.P_Pa = P;
    b.y = s.to_host(y);
  }
  return b;
}

LiquidSplit liquid_split(int64_t call_record, double T_K, double P_Pa, const std::vector<double>& z) {
  const Setup s(call_record);
  const std::vector<int64_t> list = s.components();
  const std::vector<double> feed = s.to_kernel(z);
  // For two components each work vector below gets 4 + 4 + 2 = 10 doubles.
  const auto n = static_cast<std::size_t>(s.n);
  // Every work vector large enough for the largest (n x n) argument.
  std::vector<std::vector<double>> w(kSplitWorkVectors, std::vector<double>(n * n + 2 * n + 2, 0.0));
  std::vector<double> x1(n), x2(n);
  double beta[3] = {0.5, 0.5, 0.0};
  int64_t code = 0;
  EQ_LiquidSplit(&s.n, &T_K, &P_Pa, &beta[0], &beta[1], &code, list.data(), HS_Int(s.options), feed.data(), x1.data(),
                 x2.data(), w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(), w[6].data(),
                 w[7].data(), w[8].data(), w[9].data(), w[10].data(), w[11].data(), w[12].data(), w[13].data(),
                 w[14].data(), w[15].data(), w[16].data(), w[17].data(), w[18].data(), w[19].data(), w[20].data(),
                 w[21].data(), w[22].data(), w[23].data(), w[24].data(), w[25].data(), w[26].data(), w[27].data(),
                 w[28].data(), w[29].data(), w[30].data(), w[31].data(), w[32].data(), w[33].data(), w[34].data(),
                 &beta[2]);
  LiquidSplit r;
  r.code = code;
  // Any other code leaves beta1 at 0 and both compositions empty. Nothing here sorts the two
  // liquids, so callers tell them apart by composition.
  if (code == 1) {
    r.beta1 = beta[0];
    r.x1 = s.to_host(x1);
    r.x2 = s.to_host(x2);
  }
  return r;
}

std::vector<double> liquid_ln_phi(int64_t call_record, double T_K, double P_Pa, const std::vector<double>& x) {
  const Setup s(call_record);
  const std::vector<int64_t> list = s.components();
  const std::vector<double> z = s.to_kernel(x);
  const auto n = static_cast<std::size_t>(s.n);
  std::vector<double> phi(n), dphi(n);
  // One request flag is on and the other four are off; of the results, only phi is read
  // afterwards.
  const int64_t value = 1, none = 0;
  double h = 0, entropy = 0, g = 0, v = 0, dh = 0, ds = 0, dg = 0, dv = 0;
  int64_t error = 0;
  TM_LiquidThermo(&T_K, &P_Pa, z.data(), z.data(), &s.n, list.data(), HS_Int(s.options), &HS_USER_CONTROL[7], &s.h1,
                  &value, &none, &none, &none, &none, phi.data(), &h, &entropy, &g, &v, dphi.data(), &dh, &ds, &dg, &dv,
                  &error);
  if (error != 0) throw std::runtime_error("the platform's liquid monitor failed");
  // The monitor returns phi itself, so the logarithm is taken here, after the error test: 0.5
  // becomes about -0.693.
  for (double& p : phi) p = std::log(p);
  return s.to_host(phi);
}

}  // namespace validation
