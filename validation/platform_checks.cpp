// The platform against reference figures: the IF97 verification values, reference vapour
// pressures (PENG-ROB and IDEAL over temperature), methane + propane bubble points (the platform's
// flash and the module's bubble-pressure marker), bubble curves up to the critical points of four
// binaries, and water + hydrocarbon liquid splits.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "checks.h"
#include "critical_point.h"
#include "csv_out.h"
#include "module_case.h"
#include "platform_calls.h"
#include "reference_data.h"
#include "thermodata/component_table.h"
#include "thermomodels/if97.h"

namespace validation {
namespace {

// Returns the computed value in the unit of the reference table, so that the two can be divided:
// MPa for the pressures, K for T_sat. The library works in Pa, hence the factors of 1e6. The
// saturation and boundary quantities return before a region is chosen; after that, a region other
// than "1" is evaluated with the region 2 equations.
double if97_value(const refdata::If97Value& r) {
  namespace if97 = thermo::if97;
  if (r.quantity == "p_sat") return if97::saturation_pressure_Pa(r.T_K) / 1e6;
  if (r.quantity == "T_sat") return if97::saturation_temperature_K(r.p_MPa * 1e6);
  if (r.quantity == "p_B23") return if97::b23_pressure_Pa(r.T_K) / 1e6;
  const if97::Specific v = r.region == "1" ? if97::region1(r.T_K, r.p_MPa * 1e6) : if97::region2(r.T_K, r.p_MPa * 1e6);
  if (r.quantity == "v") return v.v_m3_per_kg;
  if (r.quantity == "h") return v.h_kJ_per_kg;
  if (r.quantity == "u") return v.u_kJ_per_kg;
  if (r.quantity == "s") return v.s_kJ_per_kgK;
  if (r.quantity == "cp") return v.cp_kJ_per_kgK;
  if (r.quantity == "w") return v.w_m_per_s;
  throw std::runtime_error("IF97 verification: unknown quantity '" + r.quantity + "'");
}

// Evenly spaced values from a to b, both included.
std::vector<double> spaced(double a, double b, int count) {
  // count must be at least 2, since the step divides by count - 1. spaced(0.0, 0.9, 10) gives 0.0,
  // 0.1, up to 0.9.
  std::vector<double> v;
  for (int k = 0; k < count; ++k) v.push_back(a + (b - a) * k / (count - 1));
  return v;
}

// These strings serve as the method given to the platform, as the CSV's method column and as the
// keys of the summary.
const std::vector<std::string> kSaturationMethods = {"PENG-ROB", "IDEAL"};

// Above this acentric factor the platform's Peng-Robinson takes the 1978 kappa (Robinson and Peng,
// GPA Research Report RR-28); the report lists the components it applies to.
constexpr double kKappa1978Above = 0.491;

// A binary's bubble curve at T over the liquid's x1 (component 1 first in host order), up to the
// first liquid with no bubble point after the curve has begun: the flash's refusal there (status
// 3 past the critical composition) ends it.
struct CurvePoint {
  double x1, P_Pa, y1;
};
std::vector<CurvePoint> bubble_curve(int64_t record, double T_K, const std::vector<double>& xs) {
  std::vector<CurvePoint> curve;
  for (double x1 : xs) {
    const BubblePoint b = bubble_point(record, T_K, {x1, 1.0 - x1});
    if (!b.converged) {
      if (!curve.empty()) break;
      continue;
    }
    curve.push_back({x1, b.P_Pa, b.y[0]});
  }
  return curve;
}

// The binary's critical point at T by Gibbs's criteria on the liquid monitor's fugacities, from
// the end of its bubble curve.
refdata::CriticalPoint critical_at(int64_t record, double T_K, const CurvePoint& end) {
  return refdata::critical_point(
      [&](double x1, double P) { return std::log(x1) + liquid_ln_phi(record, T_K, P, {x1, 1.0 - x1})[0]; }, end.x1,
      end.P_Pa);
}

}  // namespace

// The release prints its values to 9 significant digits: half a unit in the ninth digit, relative
// to the value, is what its rounding alone can account for.
double table_rounding(double v) { return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 8) / std::fabs(v); }

nlohmann::json if97_verification(const Settings& s) {
  CsvOut csv(s.out_dir + "/if97.csv", {"region", "T_K", "p_MPa", "quantity", "unit", "release_table", "reference",
                                       "computed", "relative_deviation", "table_rounding", "deviation_over_rounding"});
  double largest = 0.0, largest_over_rounding = 0.0;
  std::size_t count = 0;
  for (const refdata::If97Value& r : refdata::if97_verification(s.data_dir)) {
    const double computed = if97_value(r), deviation = computed / r.value - 1.0, rounding = table_rounding(r.value);
    largest = std::max(largest, std::fabs(deviation));
    largest_over_rounding = std::max(largest_over_rounding, std::fabs(deviation) / rounding);
    ++count;
    csv << r.region << r.T_K << r.p_MPa << r.quantity << r.unit << r.table << r.value << computed << deviation
        << rounding << std::fabs(deviation) / rounding;
    csv.end_row();
  }
  return {{"values", count},
          {"largest_relative_deviation", largest},
          {"largest_deviation_over_rounding", largest_over_rounding}};
}

nlohmann::json saturation_pressures(const Settings& s) {
  const std::vector<refdata::VapourPressure> measured = refdata::measured_vapour_pressures(s.data_dir);
  std::vector<std::string> ids;
  for (const auto& m : measured)
    if (std::find(ids.begin(), ids.end(), m.id) == ids.end()) ids.push_back(m.id);

  CsvOut curves(s.out_dir + "/saturation_curves.csv", {"id", "method", "T_K", "P_Pa"});
  CsvOut points(s.out_dir + "/saturation_points.csv",
                {"id", "point", "T_K", "reference_Pa", "kind", "method", "model_Pa", "relative_deviation", "source"});
  nlohmann::json largest = nlohmann::json::object();
  for (const std::string& method : kSaturationMethods) {
    double worst = 0.0;
    for (const std::string& id : ids) {
      const tp::ComponentRecord* c = tp::find_component(id);
      if (!c) throw std::runtime_error("vapour pressures: the platform has no component " + id);
      PlatformContext context({id}, method);
      // From half the critical temperature to close below it, where a pure bubble point exists.
      for (double T : spaced(0.5 * c->tc_K, 0.98 * c->tc_K, s.quick ? 6 : 40)) {
        const BubblePoint b = bubble_point(context.record(), T, {1.0});
        if (!b.converged) continue;
        curves << id << method << T << b.P_Pa;
        curves.end_row();
      }
      for (const auto& m : measured) {
        if (m.id != id) continue;
        const BubblePoint b = bubble_point(context.record(), m.T_K, {1.0});
        const double deviation = b.converged ? b.P_Pa / m.P_Pa - 1.0 : NAN;
        if (!b.converged || std::fabs(deviation) > worst) worst = b.converged ? std::fabs(deviation) : INFINITY;
        points << id << m.point << m.T_K << m.P_Pa << m.kind << method << (b.converged ? b.P_Pa : NAN) << deviation
               << m.source;
        points.end_row();
      }
    }
    largest[method] = worst;
  }
  // The components whose Peng-Robinson kappa is the 1978 form (acentric factor above 0.491).
  nlohmann::json kappa_1978 = nlohmann::json::array();
  for (const tp::ComponentRecord& c : tp::component_table())
    if (c.omega > kKappa1978Above) kappa_1978.push_back({{"id", c.id}, {"omega", c.omega}});
  return {{"components", ids}, {"largest_relative_deviation", largest}, {"kappa_1978", kappa_1978}};
}

nlohmann::json methane_propane(const Settings& s) {
  const std::vector<refdata::BubblePoint> measured = refdata::methane_propane_bubble_points(s.data_dir);
  if (measured.empty()) throw std::runtime_error("methane + propane: no measured bubble points");
  ModuleCase mc({"METHANE", "PROPANE"}, "PENG-ROB", s.module_path);

  CsvOut points(s.out_dir + "/methane_propane_points.csv",
                {"T_K", "x_methane", "P_measured_kPa", "U_P_kPa", "y_measured", "U_y", "P_model_kPa", "y_model",
                 "P_deviation_pct", "y_deviation", "P_module_kPa", "y_module", "module_over_platform"});
  double largest_P = 0.0, largest_y = 0.0, largest_module = 0.0, T_sum = 0.0;
  for (const refdata::BubblePoint& m : measured) {
    const std::vector<double> x = {m.x1, 1.0 - m.x1};
    const BubblePoint platform = bubble_point(mc.call_record(), m.T_K, x);
    const BubblePoint module = mc.bubble_point(m.T_K - 273.1499938964844, x);  // the same kelvin
    if (!platform.converged || !module.converged)
      throw std::runtime_error("methane + propane: no bubble point at x = " + std::to_string(m.x1));
    const double dP = 100.0 * (platform.P_Pa / m.P_Pa - 1.0), dy = platform.y[0] - m.y1;
    const double ratio = module.P_Pa / platform.P_Pa;
    if (std::fabs(dP) > std::fabs(largest_P)) largest_P = dP;
    if (std::fabs(dy) > std::fabs(largest_y)) largest_y = dy;
    largest_module = std::max(largest_module, std::fabs(ratio - 1.0));
    T_sum += m.T_K;
    points << m.T_K << m.x1 << m.P_Pa / 1e3 << m.U_P_Pa / 1e3 << m.y1 << m.U_y1 << platform.P_Pa / 1e3 << platform.y[0]
           << dP << dy << module.P_Pa / 1e3 << module.y[0] << ratio;
    points.end_row();
  }

  // The model's P-x-y diagram at the isotherm's mean temperature, from pure propane up to the
  // mixture's critical point, where the bubble and dew curves meet and past which the flash finds
  // no bubble point.
  const double T = T_sum / static_cast<double>(measured.size());
  CsvOut pxy(s.out_dir + "/methane_propane_pxy.csv", {"T_K", "x_methane", "P_kPa", "y_methane"});
  const std::vector<CurvePoint> curve = bubble_curve(mc.call_record(), T, spaced(0.0, 0.995, s.quick ? 21 : 200));
  if (curve.empty()) throw std::runtime_error("methane + propane: no bubble curve");
  for (const CurvePoint& c : curve) {
    pxy << T << c.x1 << c.P_Pa / 1e3 << c.y1;
    pxy.end_row();
  }
  const refdata::CriticalPoint cp = critical_at(mc.call_record(), T, curve.back());
  return {{"points", measured.size()},
          {"T_K", T},
          {"largest_P_deviation_pct", largest_P},
          {"largest_y_deviation", largest_y},
          {"largest_module_over_platform_deviation", largest_module},
          {"curve_last_x", curve.back().x1},
          {"critical_x", cp.converged ? cp.x1 : NAN},
          {"critical_P_kPa", cp.converged ? cp.P_Pa / 1e3 : NAN}};
}

nlohmann::json critical_region(const Settings& s) {
  struct Binary {
    const char* light;
    const char* heavy;
    double T_K;
  };
  const Binary binaries[] = {{"METHANE", "PROPANE", 300.0}, {"METHANE", "N-BUTANE", 310.9},
                             {"ETHANE", "HEPTANE", 338.7}, {"NITROGEN", "METHANE", 150.0}};
  CsvOut csv(s.out_dir + "/critical_region.csv", {"binary", "T_K", "x1", "P_kPa", "y1"});
  nlohmann::json summary = nlohmann::json::array();
  for (const Binary& b : binaries) {
    const std::string name = std::string(b.light) + " + " + b.heavy;
    PlatformContext context({b.light, b.heavy}, "PENG-ROB");
    const std::vector<CurvePoint> curve = bubble_curve(context.record(), b.T_K, spaced(0.0, 0.995, s.quick ? 41 : 200));
    if (curve.empty()) throw std::runtime_error(name + ": no bubble curve");
    for (const CurvePoint& c : curve) {
      csv << name << b.T_K << c.x1 << c.P_Pa / 1e3 << c.y1;
      csv.end_row();
    }
    const refdata::CriticalPoint cp = critical_at(context.record(), b.T_K, curve.back());
    // Past the critical composition there is no bubble point: the flash must say so.
    const bool refused_past =
        cp.converged && !bubble_point(context.record(), b.T_K, {cp.x1 + 0.01, 1.0 - cp.x1 - 0.01}).converged;
    summary.push_back({{"binary", name},
                       {"T_K", b.T_K},
                       {"last_x1", curve.back().x1},
                       {"last_P_kPa", curve.back().P_Pa / 1e3},
                       {"critical_x1", cp.converged ? cp.x1 : NAN},
                       {"critical_P_kPa", cp.converged ? cp.P_Pa / 1e3 : NAN},
                       {"refused_past_critical", refused_past}});
  }
  return summary;
}

namespace {

// The mutual solubilities of each system with a published correlation, over the correlation's
// temperatures (to 473.15 K), at a pressure that keeps both liquids: 1 atm, or twice the sum of
// the two vapour pressures (the platform's) where that is higher (closer to the three-phase
// pressure the hydrocarbon-rich liquid is too expanded for the platform to take it as a liquid).
nlohmann::json liquid_liquid_over_temperature(const Settings& s) {
  const std::vector<refdata::SolubilityCorrelation> correlations = refdata::liquid_liquid_correlations(s.data_dir);
  CsvOut csv(s.out_dir + "/liquid_liquid_temperature.csv", {"system", "T_K", "P_Pa", "phase", "solute", "x_model",
                                                            "x_correlation", "model_over_correlation", "source"});
  std::map<std::string, std::string> hydrocarbon;
  for (const auto& c : correlations)
    if (c.solute != "WATER") hydrocarbon[c.system] = c.solute;
  nlohmann::json summary = nlohmann::json::array();
  for (const auto& [system, hc] : hydrocarbon) {
    PlatformContext context({hc, "WATER"}, "PENG-ROB"), water({"WATER"}, "PENG-ROB"), oil({hc}, "PENG-ROB");
    std::map<std::string, std::pair<double, double>> range;  // per phase: the lowest and highest ratio
    double T_min = 0.0, T_max = 0.0;
    for (const auto& c : correlations)
      if (c.system == system) T_min = c.T_min_K, T_max = std::min(c.T_max_K, 473.15);
    const double T_low = std::ceil(T_min / 10.0) * 10.0 + 3.15;
    for (double T : spaced(T_low, T_max, s.quick ? 3 : static_cast<int>((T_max - T_low) / 10.0) + 1)) {
      const BubblePoint pw = bubble_point(water.record(), T, {1.0}), po = bubble_point(oil.record(), T, {1.0});
      const double P = std::max(101325.0, 2.0 * ((pw.converged ? pw.P_Pa : 0.0) + (po.converged ? po.P_Pa : 0.0)));
      const LiquidSplit split = liquid_split(context.record(), T, P, {0.5, 0.5});
      const bool two = split.code == 1;
      for (const auto& c : correlations) {
        if (c.system != system) continue;
        const bool in_water = c.phase == "water-rich";
        double model = NAN;
        if (two) {
          const std::vector<double>& water_rich = split.x1[1] > split.x2[1] ? split.x1 : split.x2;
          const std::vector<double>& oil_rich = split.x1[1] > split.x2[1] ? split.x2 : split.x1;
          model = in_water ? water_rich[0] : oil_rich[1];
        }
        const double ratio = model / c.x(T);
        auto& [low, high] = range.try_emplace(c.phase, INFINITY, -INFINITY).first->second;
        low = std::min(low, two ? ratio : 0.0);
        high = std::max(high, two ? ratio : INFINITY);
        csv << system << T << P << c.phase << c.solute << model << c.x(T) << ratio << c.source;
        csv.end_row();
      }
    }
    for (const auto& [phase, r] : range)
      summary.push_back({{"system", system}, {"phase", phase}, {"T_from_K", T_low}, {"T_to_K", T_max},
                         {"lowest_ratio", r.first}, {"highest_ratio", r.second}});
  }
  return summary;
}

}  // namespace

nlohmann::json liquid_liquid(const Settings& s) {
  const std::vector<refdata::Solubility> rows = refdata::liquid_liquid_solubilities(s.data_dir);
  // The hydrocarbon of each system is the minor component of its water-rich liquid.
  std::map<std::string, std::string> hydrocarbon;
  std::vector<std::string> systems;
  for (const auto& r : rows) {
    if (std::find(systems.begin(), systems.end(), r.system) == systems.end()) systems.push_back(r.system);
    if (r.phase == "water-rich") hydrocarbon[r.system] = r.solute;
  }
  CsvOut csv(s.out_dir + "/liquid_liquid.csv", {"system", "T_K", "P_Pa", "phase", "solute", "x_measured", "kind",
                                                "source", "x_model", "model_over_measured"});
  CsvOut phases(s.out_dir + "/liquid_liquid_phases.csv",
                {"system", "T_K", "P_Pa", "split_code", "water_in_water_rich", "hydrocarbon_in_hydrocarbon_rich"});
  nlohmann::json summary = nlohmann::json::array();
  const double P = 101325.0;
  for (const std::string& system : systems) {
    if (!hydrocarbon.count(system)) throw std::runtime_error(system + ": no water-rich row names the hydrocarbon");
    const std::string& hc = hydrocarbon[system];
    double T = NAN;
    for (const auto& r : rows)
      if (r.system == system) T = r.T_K;
    PlatformContext context({hc, "WATER"}, "PENG-ROB");  // host order: hydrocarbon, water
    const LiquidSplit split = liquid_split(context.record(), T, P, {0.5, 0.5});
    const bool two = split.code == 1;
    // Water-rich and hydrocarbon-rich liquids (host order: hydrocarbon 0, water 1).
    const std::vector<double> none = {NAN, NAN};
    const std::vector<double>& water_rich = !two ? none : split.x1[1] > split.x2[1] ? split.x1 : split.x2;
    const std::vector<double>& oil_rich = !two ? none : split.x1[1] > split.x2[1] ? split.x2 : split.x1;
    phases << system << T << P << static_cast<double>(split.code) << water_rich[1] << oil_rich[0];
    phases.end_row();
    for (const auto& r : rows) {
      if (r.system != system) continue;
      const double model = r.phase == "water-rich" ? water_rich[0] : oil_rich[1];
      csv << system << r.T_K << P << r.phase << r.solute << r.x << r.kind << r.source << model << model / r.x;
      csv.end_row();
    }
    summary.push_back({{"system", system},
                       {"split_code", split.code},
                       {"water_in_water_rich", water_rich[1]},
                       {"hydrocarbon_in_hydrocarbon_rich", oil_rich[0]}});
  }
  return {{"at_298K", summary}, {"over_temperature", liquid_liquid_over_temperature(s)}};
}

}  // namespace validation
