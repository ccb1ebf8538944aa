/*
 * Turns a JSON case document into a checked Case and works out the case's time-dependent inputs.
 * load_case opens and parses the file, then parse_case walks it section by section through Reader
 * objects, each of which throws a CaseError with the dotted path of the offending field. The
 * component list is read first because every composition is checked against it and stored in its
 * order. Reading stops at the first bad field. Outside the compositions, keys that nothing asks
 * for go unnoticed.
 */
#include "case_file.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace lpsim {

// An empty field leaves the message without a prefix, for errors that concern the document as a
// whole.
CaseError::CaseError(const std::string& field, const std::string& what)
    : std::runtime_error(field.empty() ? what : "field '" + field + "': " + what), field_(field) {}

// what() already carries the field prefix, so this goes through the private constructor, which
// takes the message as it is; the public one would put the prefix in front again. The unused 0
// only selects that overload.
CaseError CaseError::in_file(const std::string& path) const {
  return CaseError(field_, "case file " + path + ": " + what(), 0);
}

int SolverSettings::integration_method() const { return integrator == "implicit-euler" ? 1 : 2; }

// The step applies from its own time onwards: with time_s = 600, t_s = 600 already gives the new
// composition. The result refers into the Case, so it must not outlive it.
const std::vector<double>& Case::feed_composition(double t_s) const {
  if (feed_step && t_s >= feed_step->time_s) return feed_step->z;
  return feed_z;
}

// Constant before and after the ramp, linear within it. From 100 kW to 300 kW between 10 s and 20
// s, t_s = 15 gives w = 0.5 and 200 kW. The division relies on end_s being later than start_s,
// which parse_case enforces.
double Case::duty_at_kW(double t_s) const {
  if (!duty_ramp || t_s <= duty_ramp->start_s) return duty_kW;
  if (t_s >= duty_ramp->end_s) return duty_ramp->final_kW;
  const double w = (t_s - duty_ramp->start_s) / (duty_ramp->end_s - duty_ramp->start_s);
  return duty_kW + w * (duty_ramp->final_kW - duty_kW);
}

namespace {

using nlohmann::json;

// Reads one JSON object, keeping the dotted path of every field for the messages.
class Reader {
 public:
  // Keeps a reference to the node, not a copy, so the JSON document must outlive the Reader.
  Reader(const json& node, std::string path) : node_(node), path_(std::move(path)) {
    if (!node_.is_object()) throw CaseError(path_, "expected an object");
  }

  // The top-level Reader has an empty path, so its keys appear without a leading dot: "drum", then
  // "drum.volume_m3".
  std::string path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  bool has(const std::string& key) const { return node_.contains(key); }
  const json& at(const std::string& key) const {
    if (!node_.contains(key)) throw CaseError(path(key), "missing");
    return node_.at(key);
  }
  // The nested Reader refers into the same document, so it stays valid after this one is gone.
  Reader object(const std::string& key) const { return Reader(at(key), path(key)); }

  // A finite number in [lo, hi]; lo_open excludes lo itself (for "must be positive").
  double number(const std::string& key, double lo, double hi, bool lo_open = false) const {
    const json& v = at(key);
    if (!v.is_number()) throw CaseError(path(key), "expected a number, got " + v.dump());
    const double d = v.get<double>();
    // NaN would slip through the range test below, since each comparison with it is false, and
    // infinity would pass where hi is infinite.
    if (!std::isfinite(d)) throw CaseError(path(key), "not a finite number");
    if ((lo_open ? d <= lo : d < lo) || d > hi) {
      std::ostringstream m;
      m << "value " << d << " is not physical here; expected " << (lo_open ? "> " : ">= ") << lo;
      if (std::isfinite(hi)) m << " and <= " << hi;
      throw CaseError(path(key), m.str());
    }
    return d;
  }
  // The fallback is returned as given, without the range check.
  double number_or(const std::string& key, double fallback, double lo, double hi, bool lo_open = false) const {
    return has(key) ? number(key, lo, hi, lo_open) : fallback;
  }
  int integer_or(const std::string& key, int fallback, int lo, int hi) const {
    if (!has(key)) return fallback;
    const json& v = at(key);
    // A number written as 25.0 is a floating-point value in JSON terms and is refused here.
    if (!v.is_number_integer()) throw CaseError(path(key), "expected an integer, got " + v.dump());
    // The range is tested on the wide type, before narrowing: 4294967297 cast to a 32-bit int
    // first would turn into 1 and pass.
    const auto i = v.get<long long>();
    if (i < lo || i > hi)
      throw CaseError(path(key), "value " + std::to_string(i) + " outside " + std::to_string(lo) + ".." +
                                     std::to_string(hi));
    return static_cast<int>(i);
  }
  std::string text(const std::string& key) const {
    const json& v = at(key);
    if (!v.is_string()) throw CaseError(path(key), "expected a text, got " + v.dump());
    return v.get<std::string>();
  }
  std::string text_or(const std::string& key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
  }
  // One of the listed words; the error lists them.
  std::string choice(const std::string& key, const std::string& fallback,
                     const std::vector<std::string>& allowed) const {
    // The fallback goes through the same comparison, so it has to be one of the allowed words
    // itself.
    const std::string s = text_or(key, fallback);
    for (const auto& a : allowed)
      if (a == s) return s;
    std::string list;
    for (const auto& a : allowed) list += (list.empty() ? "\"" : ", \"") + a + "\"";
    throw CaseError(path(key), "\"" + s + "\" is not one of " + list);
  }
  bool flag_or(const std::string& key, bool fallback) const {
    if (!has(key)) return fallback;
    if (!at(key).is_boolean()) throw CaseError(path(key), "expected true or false");
    return at(key).get<bool>();
  }

  // Mole fractions keyed by component id; absent components are 0. The sum must be 1 within
  // 1e-4 (then it is normalised exactly).
  std::vector<double> composition(const std::string& key, const std::vector<std::string>& ids) const {
    // Loops over the entries in the file but stores by position in ids, so the order in which the
    // file lists them does not matter.
    const Reader comp = object(key);
    std::vector<double> z(ids.size(), 0.0);
    for (auto it = comp.node_.begin(); it != comp.node_.end(); ++it) {
      std::size_t i = 0;
      while (i < ids.size() && ids[i] != it.key()) ++i;
      // Without this a misspelt id would be dropped and show up only as a wrong sum, or not at all
      // if its fraction is tiny.
      if (i == ids.size())
        throw CaseError(comp.path(it.key()), "component \"" + it.key() + "\" is not in the case's component list");
      z[i] = comp.number(it.key(), 0.0, 1.0);
    }
    double sum = 0.0;
    for (double v : z) sum += v;
    // A sum of 0.99995 is accepted and scaled to 1, while 0.9998 is refused. An empty object sums
    // to 0 and fails here too, so the division below never meets a zero.
    if (std::fabs(sum - 1.0) > 1e-4) {
      std::ostringstream m;
      m << "mole fractions sum to " << sum << ", expected 1";
      throw CaseError(path(key), m.str());
    }
    for (double& v : z) v /= sum;
    return z;
  }

 private:
  const json& node_;
  std::string path_;
};

// Passed as hi where there is no upper limit; number() still refuses an infinite value and leaves
// this bound out of its message.
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<std::string> read_components(const Reader& top, const ComponentCheck& known) {
  const json& list = top.at("components");
  if (!list.is_array() || list.empty()) throw CaseError("components", "expected a non-empty list of component ids");
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string field = "components[" + std::to_string(i) + "]";
    if (!list[i].is_string()) throw CaseError(field, "expected a component id");
    const std::string id = list[i].get<std::string>();
    // An empty ComponentCheck turns this test off, and any id is then accepted.
    if (known && !known(id)) throw CaseError(field, "unknown component \"" + id + "\"");
    // composition() stops at the first matching id, so the second slot of a repeated component
    // could never be filled.
    for (const auto& seen : ids)
      if (seen == id) throw CaseError(field, "component \"" + id + "\" is listed twice");
    ids.push_back(id);
  }
  if (ids.size() < 2) throw CaseError("components", "a flash drum needs at least two components");
  return ids;
}

// Overwrites the defaults in c.solver with what the section gives. The current value of a setting
// mostly serves as its own fallback, so a missing key or a missing section leaves the defaults of
// SolverSettings.
void read_solver(const Reader& top, Case& c) {
  if (!top.has("solver")) return;
  const Reader s = top.object("solver");
  SolverSettings& v = c.solver;
  v.integrator = s.choice("integrator", v.integrator, {"implicit-euler", "bdf2"});
  v.step_s = s.number_or("step_s", v.step_s, 0.0, 1e6, true);
  v.end_s = s.number_or("end_s", v.end_s, 0.0, 1e9, true);
  // Tested on the final values, defaults included: step_s = 3600 alone fails against the default
  // end_s of 1800, and the error names end_s.
  if (v.end_s < v.step_s) throw CaseError(s.path("end_s"), "shorter than one step");
  v.newton_tolerance = s.number_or("newton_tolerance", v.newton_tolerance, 0.0, 1e-2, true);
  v.max_newton_iterations = s.integer_or("max_newton_iterations", v.max_newton_iterations, 1, 1000);
  v.max_refreshes_per_step = s.integer_or("max_refreshes_per_step", v.max_refreshes_per_step, 0, 100);
  // The setting is stored as a number, so its default is spelt out here as a word and has to match
  // the one in SolverSettings. The last branch of the mapping needs no test, because choice() has
  // refused any other word.
  const std::string tearing = s.choice("procedure_tearing", "update", {"update", "start", "none", "complete"});
  v.procedure_tearing = tearing == "update" ? 1 : tearing == "start" ? 2 : tearing == "none" ? 0 : 3;
  v.tear_update = s.choice("tear_update", "direct", {"direct", "wegstein"}) == "direct" ? 1 : 2;
  v.integrator_variant = s.integer_or("integrator_variant", v.integrator_variant, 0, 100);
  v.solution_mode = s.integer_or("solution_mode", v.solution_mode, 0, 100);
  v.k_relaxation = s.flag_or("k_relaxation", v.k_relaxation);
  // Once the object is there, both of its keys are required.
  if (s.has("refresh_tolerance")) {
    const Reader t = s.object("refresh_tolerance");
    v.refresh_relative = t.number("relative", 0.0, 1.0);
    v.refresh_absolute = t.number("absolute", 0.0, 1e3);
  }
  // The initial tolerances follow the general ones unless they get an object of their own, so this
  // has to come after refresh_tolerance is read and before initial_refresh_tolerance.
  v.initial_refresh_relative = v.refresh_relative;
  v.initial_refresh_absolute = v.refresh_absolute;
  if (s.has("initial_refresh_tolerance")) {
    const Reader t = s.object("initial_refresh_tolerance");
    v.initial_refresh_relative = t.number("relative", 0.0, 1.0);
    v.initial_refresh_absolute = t.number("absolute", 0.0, 1e3);
  }
}

}  // namespace

Case parse_case(const json& doc, const std::string& source, const ComponentCheck& known) {
  const Reader top(doc, "");
  Case c;
  c.source = source;
  c.name = top.text_or("name", source);
  c.components = read_components(top, known);
  c.property_method = top.choice("property_method", "PENG-ROB", {"PENG-ROB", "IDEAL"});
  c.free_water_method = top.text_or("free_water_method", "");
  if (!c.free_water_method.empty() && c.free_water_method != "STEAM")
    throw CaseError("free_water_method", "\"" + c.free_water_method + "\" is not \"STEAM\"");

  const Reader drum = top.object("drum");
  c.volume_m3 = drum.number("volume_m3", 0.0, 1e5, true);
  c.liquid_outflow_per_s = drum.number("liquid_outflow_per_s", 0.0, 10.0, true);
  c.vapour_valve_kmol_per_s_bar = drum.number("vapour_valve_kmol_per_s_bar", 0.0, 1e3, true);
  c.outlet_pressure_bar = drum.number("outlet_pressure_bar", 0.0, 1000.0, true);

  const Reader feed = top.object("feed");
  c.feed_kmol_per_h = feed.number("flow_kmol_per_h", 0.0, 1e7, true);
  // The open lower bound excludes absolute zero itself.
  c.feed_T_C = feed.number("T_C", -273.15, 1000.0, true);
  c.feed_P_bar = feed.number("P_bar", 0.0, 1000.0, true);
  c.feed_z = feed.composition("composition", c.components);
  if (feed.has("composition_step")) {
    const Reader step = feed.object("composition_step");
    // A time of 0 is allowed; the stepped composition then holds from the start and feed_z is not
    // used for t_s >= 0.
    c.feed_step = CompositionStep{step.number("time_s", 0.0, kInf), step.composition("composition", c.components)};
  }

  const Reader duty = top.object("heat_duty");
  // Either sign is accepted; a negative duty takes heat out of the drum.
  c.duty_kW = duty.number("initial_kW", -1e7, 1e7);
  if (duty.has("ramp")) {
    const Reader ramp = duty.object("ramp");
    // The braces fill start_s, end_s and final_kW in that order; end_s is a placeholder until the
    // next line reads it.
    DutyRamp r{ramp.number("start_s", 0.0, kInf), 0.0, ramp.number("final_kW", -1e7, 1e7)};
    r.end_s = ramp.number("end_s", 0.0, kInf);
    // Equal times are refused as well, because duty_at_kW divides by the difference.
    if (r.end_s <= r.start_s) throw CaseError(ramp.path("end_s"), "the ramp must end after it starts");
    c.duty_ramp = r;
  }

  const Reader guess = top.object("initial_guess");
  c.guess_T_C = guess.number("T_C", -273.15, 1000.0, true);
  c.guess_P_bar = guess.number("P_bar", 0.0, 1000.0, true);
  c.guess_vapour_fraction = guess.number_or("vapour_fraction", c.guess_vapour_fraction, 0.0, 1.0, true);
  // The upper bound in number_or is inclusive, so 1 needs a test of its own. Strictly between 0
  // and 1, the guess has some of both phases.
  if (c.guess_vapour_fraction >= 1.0) throw CaseError(guess.path("vapour_fraction"), "must be below 1");
  c.guess_x = guess.composition("liquid", c.components);
  c.guess_y = guess.composition("vapour", c.components);

  read_solver(top, c);

  // Each limit can be given alone; the others keep their defaults. Zero is refused for all four.
  if (top.has("agreement")) {
    const Reader a = top.object("agreement");
    c.agreement.T_C = a.number_or("T_C", c.agreement.T_C, 0.0, kInf, true);
    c.agreement.P_bar = a.number_or("P_bar", c.agreement.P_bar, 0.0, kInf, true);
    c.agreement.vapour_fraction = a.number_or("vapour_fraction", c.agreement.vapour_fraction, 0.0, 1.0, true);
    c.agreement.mole_fraction = a.number_or("mole_fraction", c.agreement.mole_fraction, 0.0, 1.0, true);
  }
  return c;
}

Case load_case(const std::string& path, const ComponentCheck& known) {
  std::ifstream in(path);
  if (!in) throw CaseError("", "cannot open case file " + path);
  json doc;
  try {
    doc = json::parse(in);
  } catch (const json::parse_error& e) {
    // No field is known at this point, so the error carries only the file and the parser's
    // message.
    throw CaseError("", "case file " + path + " is not valid JSON: " + e.what());
  }
  try {
    return parse_case(doc, path, known);
  } catch (const CaseError& e) {
    // parse_case reports only the field; the file name is added here, and the new error still
    // returns that field from field().
    throw e.in_file(path);
  }
}

}  // namespace lpsim
