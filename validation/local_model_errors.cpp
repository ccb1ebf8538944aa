// How far a pFlash2_par fit can be trusted: the relative error of the local K-values, phase
// enthalpies and densities against the platform's rigorous values as temperature and pressure
// move away from the fit point, at the fit's phase compositions.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "checks.h"
#include "csv_out.h"
#include "module_case.h"
#include "platform_calls.h"

namespace validation {
namespace {

// The module's kelvin at 0 degrees C (273.15 in single precision) short of the platform's 273.15.
constexpr double kOffsetDifference_K = 273.15 - 273.1499938964844;

// A fit point: a liquid at its bubble point (the platform's) with its incipient vapour, fitted
// with half of the holdup in each phase.
struct ErrorCase {
  const char* name;
  const char* title;
  std::vector<std::string> ids;
  const char* method;
  double T_C;
  std::vector<double> x;
};

const ErrorCase kCases[] = {
    {"light_hydrocarbons", "methane, ethane, propane, n-butane (PENG-ROB)",
     {"METHANE", "ETHANE", "PROPANE", "N-BUTANE"}, "PENG-ROB", -20.0, {0.05, 0.10, 0.45, 0.40}},
    {"water_methanol", "water, methanol (PENG-ROB)", {"WATER", "METHANOL"}, "PENG-ROB", 80.0, {0.7, 0.3}},
};

struct Property {
  const char* name;
  const char* difference_unit;
  double difference_scale;  // from the value's unit to the difference's
  double (*value)(const PhaseProperties&);
};

// Enthalpies: the difference in kJ/kmol beside the relative error, since the enthalpy's zero is
// the elements' (formation enthalpies included) and a relative figure alone hides its size.
const Property kProperties[] = {
    {"HL", "kJ/kmol", 1e6, [](const PhaseProperties& p) { return p.HL; }},
    {"HV", "kJ/kmol", 1e6, [](const PhaseProperties& p) { return p.HV; }},
    {"rhoL", "kmol/m3", 1.0, [](const PhaseProperties& p) { return p.rhoL; }},
    {"rhoV", "kmol/m3", 1.0, [](const PhaseProperties& p) { return p.rhoV; }},
};

}  // namespace

nlohmann::json local_model_errors(const Settings& s) {
  const std::vector<double> dT = s.quick ? std::vector<double>{-5, 0, 5} : std::vector<double>{-20, -5, -1, 0, 1, 5, 20};
  const std::vector<double> dP = s.quick ? std::vector<double>{-10, 0, 10}
                                         : std::vector<double>{-30, -10, -2, 0, 2, 10, 30};
  CsvOut csv(s.out_dir + "/error_map.csv", {"case", "dT_K", "dP_pct", "T_C", "P_bar", "property", "component", "local", "rigorous",
                                            "relative_error", "difference", "difference_unit"});
  nlohmann::json cases = nlohmann::json::array();
  for (const ErrorCase& c : kCases) {
    ModuleCase mc(c.ids, c.method, s.module_path);
    const BubblePoint b = bubble_point(mc.call_record(), c.T_C + 273.1499938964844, c.x);
    if (!b.converged) throw std::runtime_error(std::string(c.name) + ": no bubble point at the fit temperature");
    const double P0 = b.P_Pa / 1e5;
    mc.fit(c.T_C, P0, c.x, b.y, 0.5);
    for (double t : dT) {
      for (double p : dP) {
        const double T = c.T_C + t, P = P0 * (1.0 + p / 100.0);
        // The module takes a host temperature T to T + 273.15 in single precision kelvin, the
        // platform's host-facing calls to T + 273.15: both are held at the same kelvin.
        const PhaseProperties local = mc.local(T, P), rigorous = mc.rigorous(T - kOffsetDifference_K, P);
        // K-values: the component furthest off.
        std::size_t worst = 0;
        for (std::size_t i = 0; i < local.K.size(); ++i)
          if (std::fabs(local.K[i] / rigorous.K[i] - 1.0) > std::fabs(local.K[worst] / rigorous.K[worst] - 1.0))
            worst = i;
        csv << c.name << t << p << T << P << "K" << c.ids[worst] << local.K[worst] << rigorous.K[worst]
            << local.K[worst] / rigorous.K[worst] - 1.0 << local.K[worst] - rigorous.K[worst] << "-";
        csv.end_row();
        for (const Property& q : kProperties) {
          const double l = q.value(local), r = q.value(rigorous);
          csv << c.name << t << p << T << P << q.name << "" << l << r << l / r - 1.0 << (l - r) * q.difference_scale
              << q.difference_unit;
          csv.end_row();
        }
      }
    }
    cases.push_back({{"name", c.name},
                     {"title", c.title},
                     {"components", c.ids},
                     {"method", c.method},
                     {"T_C", c.T_C},
                     {"P_bar", P0},
                     {"x", c.x},
                     {"y", b.y},
                     {"L", 0.5}});
  }
  return {{"cases", cases}, {"dT_K", dT}, {"dP_pct", dP}};
}

}  // namespace validation
