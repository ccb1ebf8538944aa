/*
 * Turns a JSON case file into a checked Case, builds the flowsheet from it, and writes the
 * reference of the file format. The schemas near the top drive both the reading and the reference,
 * so a key, its default and its range are stated once. Parsing first replaces other usual
 * component names by platform ids, then reads components, units and solver settings in that order,
 * because units are parsed against the component list. Inlets are collected while units are read
 * and checked after the last one, which lets a unit name a stream of a later unit. Errors are
 * thrown as CaseError with the path of the field.
 */
#include "case/case_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "numerics/ida_integrator.h"


namespace lpsim {

// BDF2 is answered as 2, a method the module treats as neither implicit Euler nor the Gear family.
// IDA, a variable-order BDF code, is answered as the Gear family (with the case's variant).
int SolverSettings::integration_method() const {
  if (integrator == "ida") return LP_INTEGRATION_GEAR_FAMILY;
  return integrator == "implicit-euler" ? LP_INTEGRATION_IMPLICIT_EULER : 2;
}

IntegratorSettings SolverSettings::integrator_settings() const {
  // The values are matched to the members of IntegratorSettings by position, so a change of order
  // there must be repeated here. The two comparisons select the method: both false means implicit
  // Euler.
  return {integrator == "bdf2", step_s,           end_s,       newton_tolerance, max_newton_iterations,
          max_refreshes_per_step, refit_at_prediction, integrator == "ida", relative_tolerance, absolute_tolerance};
}

namespace {

using nlohmann::json;

// Shared by both tolerance objects of the solver settings, whose different defaults are therefore
// only described in the texts there.
const Schema kToleranceSchema{
    "refresh tolerance",
    "How far the local models' parameters may move before a refresh counts as beyond tolerance "
    "(the solver's answers to the module's option requests).",
    {number("relative", "", 0.0, 1.0, "Relative tolerance."), number("absolute", "", 0.0, 1e3, "Absolute tolerance.")}};

// These defaults also serve a case without a solver object, which is read as an empty one. The
// keys must match the strings in read_solver.
const Schema kSolverSchema{
    "solver",
    "The host's solver settings; the options handler answers the module's option requests from them.",
    {choice_or("integrator", "bdf2", {"implicit-euler", "bdf2", "ida"},
               "Time integration (option 37): the fixed-step implicit Euler or BDF2, or SUNDIALS IDA (variable "
               "order and step with error control, answered as the Gear family)."),
     number_or("step_s", "s", 5.0, 0.0, 1e6, "Time step; with `ida` the output interval.", true),
     number_or("relative_tolerance", "", 1e-6, 0.0, 1e-1, "`ida`: relative tolerance of its error test (on the differential unknowns). In local mode IDA "
               "stops at each output time to refit and is re-initialised there.", true),
     number_or("absolute_tolerance", "", 1e-8, 0.0, 1.0, "`ida`: absolute tolerance of its error test.", true),
     number_or("end_s", "s", 1800.0, 0.0, 1e9, "End time; at least one step.", true),
     number_or("newton_tolerance", "", 1e-9, 0.0, 1e-2, "Largest scaled residual of a converged Newton solve.", true),
     integer_or("max_newton_iterations", 25, 1, 1000, "Newton iterations before a step is retried in halves."),
     integer_or("max_refreshes_per_step", 6, 0, 100, "Re-solves of one step after refreshes beyond tolerance."),
     choice_or("procedure_tearing", "update", {"update", "start", "none", "complete"}, "Procedure tearing (option 30)."),
     choice_or("tear_update", "direct", {"direct", "wegstein"}, "Tear update (option 38)."),
     integer_or("integrator_variant", 0, 0, 100, "Integrator variant (option 18)."),
     integer_or("solution_mode", 0, 0, 100, "Solution mode (option 35)."),
     flag_or("k_relaxation", false, "pFlash2_par's K-value relaxation switch."),
     flag_or("refit_at_prediction", true,
             "Local mode: while the local models move from step to step as far as the check after a solve "
             "refuses, refit them before each step at its end predicted from the last points (a parabola "
             "through the last three, a line through two after a change of step), so that the step is solved "
             "with models fitted near its solution and rarely solved again. After a step the check refused, "
             "the next is solved with the models of its start once, since its last points may straddle a "
             "jump. Not with k_relaxation, whose history would take the predicted temperatures for iterates; "
             "the column does not predict."),
     number_or("model_error_limit", "", kDefaultModelErrorLimit, 0.0, 1.0,
               "After each converged step the local models' values at the new state (K-values, phase enthalpies, "
               "densities) are compared with a fresh fit's values there; beyond this largest relative difference "
               "the step is solved again with the fresh fit, as after a refresh beyond tolerance. Enthalpies are "
               "compared relative to their heat capacity times the absolute temperature (cp T): the relative temperature error they are worth.", true),
     object("refresh_tolerance", kToleranceSchema, false,
            "Tolerance of the refreshes during the run (options 42 and 36); default relative 1e-4, absolute 1e-5."),
     object("initial_refresh_tolerance", kToleranceSchema, false,
            "Tolerance while initialising (options 33 and 34); default relative 1e-8, absolute 1e-11, so that "
            "the initial steady state is refitted until the models are converged at it and the run starts at a "
            "steady state of the equations it goes on with.")}};

const Schema kAgreementSchema{
    "agreement",
    "The largest deviation between local and rigorous mode that the case accepts; beyond any of them lpsim exits 2.",
    {number_or("T_C", "C", 0.5, 0.0, kUnbounded, "Temperature.", true),
     number_or("P_bar", "bar", 0.05, 0.0, kUnbounded, "Pressure.", true),
     number_or("vapour_fraction", "", 0.01, 0.0, 1.0, "Vapour fraction of a holdup.", true),
     number_or("mole_fraction", "", 0.01, 0.0, 1.0, "Any mole fraction.", true)}};

// Holds only the keys common to all units; those of a type come from that type's schema, and
// read_unit reads each entry through both.
const Schema kUnitSchema{
    "units",
    "Each entry of `units` is an object with these keys and the keys of its type (the sections below). An inlet "
    "names an outlet stream of any unit of the case, listed before or after it (a recycle): the unit's id alone "
    "when it has one outlet, `id.port` otherwise; a stream enters one unit only. The streams that close a loop are "
    "solved with the rest of the flowsheet.",
    {text("type", "The unit's type: one of the unit types below."), text("id", "The unit's name, unique in the case.")}};

const Schema kCaseSchema{
    "case",
    "The top level of a case file.",
    {text_or("name", "", "A title for the summary; default: the file's name."),
     list("components", nullptr, "Component ids of the platform's database, or their usual other names (N-HEXANE for HEXANE, ISOBUTANE, H2O), which "
          "compositions may use too; at least two, no repeats."),
     choice_or("property_method", "PENG-ROB", {"PENG-ROB", "IDEAL"}, "The platform's property method."),
     choice_or("free_water_method", "", {"STEAM"}, "The platform's free-water method; default none."),
     list("units", &kUnitSchema, "The flowsheet's units, in order."),
     object("solver", kSolverSchema, false, "Solver settings."),
     object("agreement", kAgreementSchema, false, "Accepted deviations between the modes.")}};

// The message for an id the platform does not know: the nearest known id and all of them.
std::string unknown_component(const std::string& id, const std::vector<std::string>& valid_ids) {
  std::string text = "unknown component \"" + id + "\" (not in the platform's database)";
  // Without a list of ids there is no nearest one to offer, so the message ends here.
  if (valid_ids.empty()) return text;
  text += "; the nearest is \"" + nearest(id, valid_ids) + "\"; the platform's components are";
  for (std::size_t i = 0; i < valid_ids.size(); ++i) text += (i == 0 ? " " : ", ") + valid_ids[i];
  return text;
}

// Runs on the document whose names are already replaced by platform ids. Thus HEXANE listed beside
// N-HEXANE arrives as HEXANE twice and is refused as a repeat.
std::vector<std::string> read_components(const Reader& top, const ComponentCheck& known,
                                         const std::vector<std::string>& valid_ids) {
  const json& list = top.at("components");
  if (!list.is_array() || list.empty()) throw CaseError("components", "expected a non-empty list of component ids");
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string field = "components[" + std::to_string(i) + "]";
    if (!list[i].is_string()) throw CaseError(field, "expected a component id");
    const std::string id = list[i].get<std::string>();
    // An empty check function accepts any text; otherwise an empty answer means that the id is
    // unknown.
    if (known && known(id).empty()) throw CaseError(field, unknown_component(id, valid_ids));
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
      throw CaseError(field, "component \"" + id + "\" is listed twice");
    ids.push_back(id);
  }
  if (ids.size() < 2) throw CaseError("components", "a flowsheet needs at least two components");
  return ids;
}

SolverSettings read_solver(const Reader& s) {
  SolverSettings v;
  v.integrator = s.choice("integrator");
  v.step_s = s.number("step_s");
  v.end_s = s.number("end_s");
  // Equal values pass and give one step; an end of 3 s with a step of 5 s is refused.
  if (v.end_s < v.step_s) throw CaseError(s.path("end_s"), number_text(v.end_s) + " s is shorter than one step of " + number_text(v.step_s) + " s");
  v.newton_tolerance = s.number("newton_tolerance");
  v.relative_tolerance = s.number("relative_tolerance");
  v.absolute_tolerance = s.number("absolute_tolerance");
  // Tested here so that a build without IDA refuses the case while it is read, with the field's
  // path, and not once a run has begun.
  if (v.integrator == "ida" && !ida_available())
    throw CaseError(s.path("integrator"), kIdaNotBuiltIn);
  v.max_newton_iterations = s.integer("max_newton_iterations");
  v.max_refreshes_per_step = s.integer("max_refreshes_per_step");
  const std::string tearing = s.choice("procedure_tearing");
  // The last branch stands for "complete", the one choice of the schema not compared by name.
  v.procedure_tearing = tearing == "update"  ? LP_TEARING_UPDATE
                        : tearing == "start" ? LP_TEARING_START
                        : tearing == "none"  ? LP_TEARING_NONE
                                             : LP_TEARING_COMPLETE;
  v.tear_update = s.choice("tear_update") == "direct" ? LP_TEAR_UPDATE_DIRECT : 2;  // 2: Wegstein
  v.integrator_variant = s.integer("integrator_variant");
  v.solution_mode = s.integer("solution_mode");
  v.k_relaxation = s.flag("k_relaxation");
  v.refit_at_prediction = s.flag("refit_at_prediction");
  v.model_error_limit = s.number("model_error_limit");
  // When the object is absent, the initial values of SolverSettings stay in force; the same holds
  // for the initial tolerance below.
  if (s.has("refresh_tolerance")) {
    const Reader t = s.object("refresh_tolerance");
    v.refresh_relative = t.number("relative");
    v.refresh_absolute = t.number("absolute");
  }
  if (s.has("initial_refresh_tolerance")) {
    const Reader t = s.object("initial_refresh_tolerance");
    v.initial_refresh_relative = t.number("relative");
    v.initial_refresh_absolute = t.number("absolute");
  }
  return v;
}

// A unit's common keys and its own, read through its type's schema; its inlets are named but not
// yet checked (they may name streams of units after it).
CaseUnit read_unit(const json& entry, const std::string& where, const std::vector<std::string>& components,
                   std::vector<std::string>& inlet_paths) {
  // The common keys first, so that the type's schema can be chosen.
  if (!entry.is_object()) throw CaseError(where, "expected an object");
  // These checks are made by hand because no Reader exists yet: its schema depends on the type
  // read here.
  if (!entry.contains("type")) throw CaseError(where + ".type", "missing");
  if (!entry["type"].is_string()) throw CaseError(where + ".type", "expected a text");
  const std::string type = entry["type"].get<std::string>();
  const UnitType* t = find_unit_type(type);
  if (!t) {
    std::vector<std::string> names;
    for (const UnitType& u : unit_types()) names.push_back(u.name);
    throw CaseError(where + ".type", "unknown unit type \"" + type + "\"; the nearest is \"" + nearest(type, names) +
                                         "\" (types: " + listed(names) + ")");
  }
  // The entry mixes common keys with those of its type, so each of the two readers is told the
  // other's keys as well; otherwise each would take them for unknown ones.
  const Reader r(entry, where, *t->schema, {"type", "id"});
  CaseUnit u;
  u.type = type;
  const Reader common(entry, where, kUnitSchema, [&] {
    std::vector<std::string> keys;
    for (const Field& f : t->schema->fields) keys.push_back(f.key);
    return keys;
  }());
  u.id = common.text("id");
  // The dot separates id and port in a stream name, and check_inlets cuts the name there, so an id
  // must not contain one.
  if (u.id.empty() || u.id.find('.') != std::string::npos)
    throw CaseError(common.path("id"), "a unit id is a non-empty name without a dot");
  // An inlet key names one stream, or a list of them.
  const auto inlet = [&](const json& v, const std::string& path) {
    if (!v.is_string()) throw CaseError(path, "expected the name of a stream");
    // Name and path are added together, so that inlet_paths[k] stays the place in the file of
    // u.inlets[k]; check_inlets relies on this for its messages.
    u.inlets.push_back(v.get<std::string>());
    inlet_paths.push_back(path);
  };
  // The inlets are gathered in the order of the type's inlet keys and, within a list, in the order
  // written. This is the order in which build_flowsheet passes them on.
  for (const std::string& key : t->inlet_keys) {
    // An optional list of objects that name their streams under "inlet" (a column's side feeds)
    // may be absent or empty.
    const Field* f = t->schema->find(key);
    const bool items = f && f->kind == FieldKind::object_list;
    if (items && !f->required && !r.has(key)) continue;
    const json& v = r.at(key);
    if (!v.is_array()) {
      inlet(v, r.path(key));
      continue;
    }
    // An empty list is an error only where the key holds stream names; a list of objects may be
    // empty.
    if (v.empty() && !items) throw CaseError(r.path(key), "expected at least one stream");
    for (std::size_t k = 0; k < v.size(); ++k) {
      const std::string path = r.path(key) + "[" + std::to_string(k) + "]";
      if (!items) {
        inlet(v[k], path);
      } else if (!v[k].is_object() || !v[k].contains("inlet")) {
        throw CaseError(path + ".inlet", "missing");
      } else {
        inlet(v[k]["inlet"], path + ".inlet");
      }
    }
  }
  // A type whose outlets depend on the unit's own keys computes them from the reader; otherwise
  // its fixed list is taken.
  u.outlet_ports = t->outlet_ports_of ? t->outlet_ports_of(r) : t->outlet_ports;
  u.local_platform_calls = t->local_platform_calls;
  u.rigorous_platform_calls = t->rigorous_platform_calls;
  // Starts from the type's fixed counts set just above and may change both, since they are handed
  // over after being assigned.
  if (t->more_platform_calls) t->more_platform_calls(r, u.local_platform_calls, u.rigorous_platform_calls);
  // Only a builder is kept here; the unit itself is made in build_flowsheet, when a property
  // provider exists.
  u.build = t->parse(r, components);
  return u;
}

// Every inlet names a stream of some unit of the case, and no stream enters two units (its
// material would count twice).
void check_inlets(const std::vector<CaseUnit>& units, const std::vector<std::vector<std::string>>& paths) {
  std::vector<std::string> streams;  // as the messages list them
  std::vector<std::string> full;     // "id.port" of single-port units, accepted too
  for (const CaseUnit& u : units) {
    const std::vector<std::string>& ports = u.outlet_ports;
    // For a unit "mix" with the one port "out", both "mix" and "mix.out" are accepted and the
    // messages list "mix". A unit "drum" with two ports is known only by "drum." and the port, so
    // a bare "drum" is refused.
    for (const std::string& port : ports) {
      streams.push_back(ports.size() == 1 ? u.id : u.id + "." + port);
      if (ports.size() == 1) full.push_back(u.id + "." + port);
    }
  }
  std::vector<std::pair<std::string, std::string>> taken;  // stream, the unit it enters
  for (std::size_t i = 0; i < units.size(); ++i)
    for (std::size_t k = 0; k < units[i].inlets.size(); ++k) {
      const std::string& s = units[i].inlets[k];
      const bool by_port = std::find(full.begin(), full.end(), s) != full.end();
      if (std::find(streams.begin(), streams.end(), s) == streams.end() && !by_port)
        throw CaseError(paths[i][k], "unknown stream \"" + s + "\"; " +
                                         (streams.empty() ? std::string("no unit has an outlet")
                                                          : "the streams are: " + listed(streams)));
      // Both spellings of a single outlet are brought to the bare id, "mix.out" to "mix", so that
      // using one spelling in each of two units is still found as a double use.
      const std::string canonical = by_port ? s.substr(0, s.rfind('.')) : s;
      // Streams of the same unit are in the list too, so a unit that names one stream twice is
      // refused as well.
      for (const auto& [stream, unit] : taken)
        if (stream == canonical)
          throw CaseError(paths[i][k], "the stream \"" + canonical + "\" already enters unit \"" + unit +
                                           "\"; a stream enters one unit only");
      taken.emplace_back(canonical, units[i].id);
    }
}

std::vector<CaseUnit> read_units(const json& list, const std::vector<std::string>& components) {
  if (!list.is_array() || list.empty()) throw CaseError("units", "expected a non-empty list of units");
  std::vector<CaseUnit> units;
  std::vector<std::vector<std::string>> inlet_paths;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "units[" + std::to_string(i) + "]";
    // Added before the unit is read, so that the entry at i belongs to unit i and read_unit can
    // fill it.
    inlet_paths.emplace_back();
    CaseUnit u = read_unit(list[i], where, components, inlet_paths.back());
    // Stream names are built from the ids, so two equal ids would make an inlet ambiguous.
    for (const CaseUnit& seen : units)
      if (seen.id == u.id) throw CaseError(where + ".id", "the id \"" + u.id + "\" is used twice");
    units.push_back(std::move(u));
  }
  // Needs the outlets of every unit, so it waits until the loop is done.
  check_inlets(units, inlet_paths);
  return units;
}

// Every key of the objects in node that is a component id as written, renamed to its platform id.
void rename_component_keys(json& node, const std::vector<std::pair<std::string, std::string>>& renames) {
  // Works on the tree in place and descends through arrays and objects; other values end the
  // recursion.
  if (node.is_array())
    for (json& e : node) rename_component_keys(e, renames);
  if (!node.is_object()) return;
  for (const auto& [written, id] : renames)
    if (node.contains(written) && !node.contains(id)) {
      // Reached only when the platform id is not already a key of this object, so an existing
      // entry is never overwritten.
      node[id] = std::move(node[written]);
      node.erase(written);
    }
  // The descent starts after the renaming at this level, because inserting or erasing keys during
  // the loop could invalidate its iterators.
  for (auto& [key, value] : node.items()) rename_component_keys(value, renames);
}

// The case with the platform's ids for components written under another usual name (N-HEXANE
// for HEXANE), in the component list and wherever a composition names them.
json with_platform_ids(const json& doc, const ComponentCheck& known) {
  // A document of the wrong shape is returned as it is, so that the reader that follows reports
  // the fault with its field.
  if (!known || !doc.is_object() || !doc.contains("components") || !doc["components"].is_array()) return doc;
  std::vector<std::pair<std::string, std::string>> renames;
  // Only names whose platform id differs from the text are noted; unknown ones are left as written
  // for read_components to refuse by name.
  for (const json& e : doc["components"])
    if (e.is_string())
      if (const std::string id = known(e.get<std::string>()); !id.empty() && id != e.get<std::string>())
        renames.emplace_back(e.get<std::string>(), id);
  if (renames.empty()) return doc;
  json copy = doc;
  for (json& e : copy["components"])
    for (const auto& [written, id] : renames)
      if (e.is_string() && e.get<std::string>() == written) e = id;
  // The component list was dealt with above. Elsewhere a name is replaced only where it is the key
  // of an object, not where it is a text value such as a unit's id.
  for (auto& [key, value] : copy.items())
    if (key != "components") rename_component_keys(value, renames);
  return copy;
}

}  // namespace

// The platform check and the list of ids are passed in, so parsing makes no platform call of its
// own; valid_ids only serves the messages.
Case parse_case(const json& written, const std::string& source, const ComponentCheck& known,
                const std::vector<std::string>& valid_ids) {
  const json doc = with_platform_ids(written, known);
  const Reader top(doc, "", kCaseSchema);
  Case c;
  c.source = source;
  c.name = top.has("name") ? top.text("name") : source;
  c.components = read_components(top, known, valid_ids);
  c.property_method = top.choice("property_method");
  c.free_water_method = top.choice("free_water_method");
  // The component list must be complete by now, since each type's parser receives it.
  c.units = read_units(top.at("units"), c.components);
  // An ideal liquid's fugacity coefficients do not depend on its composition, so no two liquids
  // of different compositions are ever in equilibrium: a decanter's equations have no solution.
  for (const CaseUnit& u : c.units)
    if (const UnitType* t = find_unit_type(u.type); t && t->check_case) t->check_case(c, u.id);
  // An empty object read through the schema yields the schema's defaults, so both branches go
  // through the same checks.
  c.solver = top.has("solver") ? read_solver(top.object("solver")) : read_solver(Reader(json::object(), "solver", kSolverSchema));
  // Without this object the initial values of Agreement apply, not the schema's defaults, so the
  // two sets have to be kept equal.
  if (top.has("agreement")) {
    const Reader a = top.object("agreement");
    c.agreement = {a.number("T_C"), a.number("P_bar"), a.number("vapour_fraction"), a.number("mole_fraction")};
  }
  return c;
}

Case load_case(const std::string& path, const ComponentCheck& known, const std::vector<std::string>& valid_ids) {
  std::ifstream in(path);
  if (!in) throw CaseError("", "cannot open case file " + path + " (" + std::strerror(errno) + ")");
  // The whole text is held in memory because the error branch counts lines in it.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    // Line and column of the byte where the parser stopped (1-based).
    const std::size_t stop = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t k = 0; k < stop; ++k) {
      if (text[k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    // The parser's own text after its "parse error at line L, column C: " prefix.
    const auto colon = what.find(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    throw CaseError("", "case file " + path + " is not valid JSON: line " + std::to_string(line) + ", column " +
                            std::to_string(column) + ": " + what);
  }
  try {
    return parse_case(doc, path, known, valid_ids);
  } catch (const CaseError& e) {
    // parse_case knows only field paths, so the file's name is added here.
    throw e.in_file(path);
  }
}

void build_flowsheet(const Case& c, PropertyProvider& provider, Flowsheet& f) {
  // All units are added before any is connected, since an inlet may name a unit further down the
  // list. The order of the inlets is kept.
  for (const CaseUnit& u : c.units) f.add(u.build(u.id, c, provider), u.inlets);
  f.connect(c.components);
}

// The sections come out in the order of this list: case, units, the unit types, their nested
// objects, then solver, tolerance and agreement.
std::string case_reference() {
  std::vector<const Schema*> schemas = {&kCaseSchema, &kUnitSchema};
  const std::vector<UnitType> types = builtin_unit_types();
  for (const UnitType& t : types) schemas.push_back(t.schema);
  schemas.push_back(&kSolverSchema);
  schemas.push_back(&kToleranceSchema);
  schemas.push_back(&kAgreementSchema);
  // Nested objects of the unit types, each once, after their types.
  std::vector<const Schema*> nested;
  // Goes two levels down: the objects among a type's fields, and the objects within those. The
  // search before each insertion keeps a schema shared by several types to one section.
  for (const UnitType& t : types)
    for (const Field& fld : t.schema->fields)
      if (fld.object && std::find(nested.begin(), nested.end(), fld.object) == nested.end()) {
        nested.push_back(fld.object);
        for (const Field& inner : fld.object->fields)
          if (inner.object && std::find(nested.begin(), nested.end(), inner.object) == nested.end())
            nested.push_back(inner.object);
      }
  // The offset skips the two general schemas and one per type: with 8 types the nested ones start
  // at index 10, just before the solver's. A further schema placed ahead of the types would have
  // to raise the 2.
  schemas.insert(schemas.begin() + 2 + static_cast<std::ptrdiff_t>(types.size()), nested.begin(), nested.end());
  return "# lpsim case files\n\n"
         "Generated from the schema in the code (`lpsim --case-reference`); a test fails when this file differs.\n"
         "A case file is one JSON object. Every key below is checked: an unknown key is an error that names the\n"
         "nearest valid one, a number out of its range or a composition whose mole fractions do not sum to 1\n"
         "within 0.0001 is an error naming the field.\n" +
         schema_reference(schemas);
}

}  // namespace lpsim
