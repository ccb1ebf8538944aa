// The case file's "column" type: its schema and how it reads itself (apart from the unit, so that
// the case-file fuzzer reads columns without the unit's properties).
#include "units/column/column_case.h"

#include "case/case_file.h"

namespace lpsim {

namespace {

// Shared by two users below: kDutySchema lists its entries under "changes", and the parse step
// hands it to read_duty_ramps. A field added here therefore reaches both the case check and the
// reader.
const Schema kChangeSchema{"column reboiler duty change",
                           "A linear change of the reboiler duty, after the changes listed before it.",
                           duty_ramp_fields("When the change starts.", 0.0)};

// Holds the address of kChangeSchema, so that object has to stay at namespace scope and outlive
// this one.
const Schema kDutySchema{"column reboiler_duty",
                         "The heat added in the reboiler.",
                         {number("initial_kW", "kW", 0.0, 1e7, "The duty at the start."),
                          list("changes", &kChangeSchema, "Changes in time order (may be empty).")}};

const Schema kColumnGuessSchema{
    "column initial_guess",
    "The start of the initial steady-state solve (and of the local models' first fits): temperatures and "
    "compositions linear over the stages, flows from the distillate and the reflux ratio.",
    {number("top_T_C", "C", -273.15, 1000.0, "Temperature of tray 1.", true),
     number("bottom_T_C", "C", -273.15, 1000.0, "Temperature of the reboiler.", true),
     number("distillate_kmol_per_h", "kmol/h", 0.0, 1e7, "Distillate flow.", true),
     composition("distillate", true, "Distillate mole fractions by component id."),
     composition("bottoms", true, "Bottoms mole fractions by component id.")}};

// The column's keys: its own, then those of its side streams and of free water on its trays.
std::vector<Field> with_side_streams_and_free_water(std::vector<Field> own) {
  // The loop copies each list, which lets both temporaries be appended to `own` in turn. The
  // resulting order is the column's own keys, then the side-stream keys, then the free-water keys.
  for (std::vector<Field> more : {side_stream_fields(), free_water_fields()})
    own.insert(own.end(), more.begin(), more.end());
  return own;
}

// Each range here bounds one key by itself. A limit that ties two keys together, such as feed_tray
// against trays, can't be expressed in a field and is checked in the parse step instead.
const Schema kColumnSchema{
    "unit type column",
    "A distillation column: trays with Murphree efficiency, Francis-weir liquid outflow and vapour flow by the "
    "pressure difference over the tray, a total condenser with a reflux drum of subcooled liquid, a kettle reboiler "
    "with the heat duty, the inlet onto the feed tray, side feeds onto their trays. A tray may lose its vapour (then "
    "its K-value correction is positive and its vapour composition incipient). Outlets: `id.distillate` (the "
    "subcooled liquid at the condenser's pressure), `id.bottoms`, `id.name` for each side draw, and `id.water` (the "
    "free water drawn off the trays) when trays may hold free water.",
    with_side_streams_and_free_water({text("inlet", "The feed: the name of an outlet stream of the case (see units)."),
     integer_or("trays", 20, 3, 400, "Number of trays (not counting the reboiler)."),
     integer_or("feed_tray", 10, 1, 400, "The tray the feed enters, 1 being the top; at most trays."),
     number_or("murphree_efficiency", "", 0.7, 0.0, 1.0, "Murphree vapour efficiency of every tray.", true),
     number("tray_area_m2", "m2", 0.0, 100.0, "Active area of a tray.", true),
     number("weir_length_m", "m", 0.0, 100.0, "Weir length.", true),
     number("weir_height_m", "m", 0.0, 1.0, "Weir height."),
     number("vapour_flow_coefficient", "kmol/(s bar)", 0.0, 1e4,
            "Vapour flow through a tray per bar of pressure difference beyond the liquid head above.", true),
     number_or("liquid_head_bar_per_kmol", "bar/kmol", 0.0, 0.0, 1.0, "Liquid head of a tray per kmol held on it."),
     number("condenser_pressure_bar", "bar", 0.0, 1000.0, "Pressure of the condenser and reflux drum.", true),
     number("reflux_T_C", "C", -273.15, 1000.0, "Temperature of the condensate (subcooled liquid)."),
     number("reflux_ratio", "", 0.0, 1e3, "Reflux over distillate, above 0 (without reflux the trays above the feed dry out).", true),
     number("drum_outflow_per_s", "1/s", 0.0, 10.0, "Drum outflow (reflux and distillate) over drum holdup.", true),
     number("reboiler_outflow_per_s", "1/s", 0.0, 10.0, "Bottoms flow over reboiler liquid holdup.", true),
     object("reboiler_duty", kDutySchema, true, "Reboiler heat duty."),
     object("initial_guess", kColumnGuessSchema, true, "Initial estimate.")})};

// The ports the column names itself, before and after its draws'.
const std::vector<std::string> kProductPorts = {"distillate", "bottoms"};
constexpr const char* kWaterPort = "water";

// Works out the port names from the case text alone, before any unit exists. The order has to
// agree with the unit's outlet_ports(): two draws a and b plus free water give distillate 0,
// bottoms 1, a 2, b 3, water 4.
std::vector<std::string> column_ports(const Reader& r) {
  std::vector<std::string> ports = kProductPorts;
  for (const std::string& d : draw_names(r)) ports.push_back(d);
  // Water goes last, so the positions of the draws are the same with or without free water.
  if (has_free_water(r)) ports.push_back(kWaterPort);
  return ports;
}

}  // namespace

// Gathers what the case reader needs to handle a column without building one: schema, inlet keys,
// port names, platform-call descriptions and the parser. The schema is passed by address, which
// stays valid because kColumnSchema has static storage.
UnitType column_unit_type() {
  UnitType t;
  t.name = "column";
  t.schema = &kColumnSchema;
  t.inlet_keys = {"inlet", "side_feeds"};
  t.outlet_ports_of = column_ports;
  t.local_platform_calls = {"the phase monitors of each tray's pFlash2_par fit",
                            "those of the reflux drum's pLiquid_par and the condenser's pVapor_par fits"};
  t.rigorous_platform_calls = {"the K-value calls of SPYKX_MURPHREED", "the phase-property calls"};
  // Adds the free-water calls to the two lists and leaves them untouched when the case has no free
  // water. Both lists must already hold an entry, since begin() + 1 is not a valid position in an
  // empty vector.
  t.more_platform_calls = [](const Reader& r, std::vector<std::string>& local, std::vector<std::string>& rigorous) {
    if (!has_free_water(r)) return;
    // Goes in second place because its "those of" refers back to the phase monitors named by the
    // first entry. Reordering local_platform_calls would break that wording.
    local.insert(local.begin() + 1, "those of the pFlash2w_par fits of its trays with free water");
    rigorous.insert(rigorous.begin() + 1, "those of SPYKX_MURPHREEW and the free-water K-value calls "
                                          "(TK_KValuesWater) on its trays with free water");
  };
  // Reads the case into a ColumnSpec at once and returns a builder that makes the unit later, when
  // the id, the case and the property provider are known. Values are stored in the case file's
  // units, as the suffixes of the spec's members say.
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    ColumnSpec s;
    s.trays = r.integer("trays");
    s.feed_tray = r.integer("feed_tray");
    // Equality passes: with 12 trays, feed_tray 12 is the tray just above the reboiler, while 13
    // throws an error that carries the key's path.
    if (s.feed_tray > s.trays) throw CaseError(r.path("feed_tray"), number_text(s.feed_tray) + " must not exceed trays, " + number_text(s.trays));
    s.murphree_efficiency = r.number("murphree_efficiency");
    s.tray_area_m2 = r.number("tray_area_m2");
    s.weir_length_m = r.number("weir_length_m");
    s.weir_height_m = r.number("weir_height_m");
    s.vapour_flow_coefficient = r.number("vapour_flow_coefficient");
    s.liquid_head_bar_per_kmol = r.number("liquid_head_bar_per_kmol");
    s.condenser_pressure_bar = r.number("condenser_pressure_bar");
    s.reflux_T_C = r.number("reflux_T_C");
    s.reflux_ratio = r.number("reflux_ratio");
    s.drum_outflow_per_s = r.number("drum_outflow_per_s");
    s.reboiler_outflow_per_s = r.number("reboiler_outflow_per_s");
    const Reader duty = r.object("reboiler_duty");
    // Stays in kW here; the unit converts it to GJ/s in at_time, so 5000 kW becomes 0.005.
    s.reboiler_duty_kW = duty.number("initial_kW");
    s.duty_changes = read_duty_ramps(duty, "changes", kChangeSchema, "the change");
    const Reader g = r.object("initial_guess");
    s.guess_top_T_C = g.number("top_T_C");
    s.guess_bottom_T_C = g.number("bottom_T_C");
    s.guess_distillate_kmol_per_h = g.number("distillate_kmol_per_h");
    s.guess_distillate = g.composition("distillate", ids);
    s.guess_bottoms = g.composition("bottoms", ids);
    // Must come before the side streams are read, because the reserved names below depend on
    // whether any tray may hold free water.
    s.free_water = read_free_water(r, s.trays, ids);
    std::vector<std::string> reserved = kProductPorts;
    // "water" is reserved only when that port exists, so the condition has to agree with
    // has_free_water in column_ports.
    if (!s.free_water.trays.empty()) reserved.push_back(kWaterPort);
    s.side = read_side_streams(r, s.trays, reserved);
    // Captures the spec by value, so the builder does not depend on the reader or on `s` after the
    // parse returns, and can be called more than once.
    return [s](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return make_distillation_column(id, s, c.components, p);
    };
  };
  return t;
}

}  // namespace lpsim
