/*
 * Reads the case's side_feeds and side_draws lists into the column's spec, and writes a phase's
 * flow into an outlet stream. Both lists keep the order of the case, which the column relies on to
 * number its inlets and outlets. draw_names only collects names; the checks on trays, names and
 * repeated draws are in read_side_streams.
 */
#include "units/column/column_side_streams.h"

#include <algorithm>

#include "numerics/index.h"

namespace lpsim {

namespace {

// A tray number the case must give.
Field tray_field(std::string meaning) {
  // The schema's limit of 400 is general; tray_of checks the number against the column's own tray
  // count.
  Field f = integer_or("tray", 1, 1, 400, std::move(meaning));
  f.required = true;
  return f;
}

const Schema kSideFeedSchema{"column side_feeds[]",
                             "A feed beside the main one (`inlet`).",
                             {text("inlet", "The feed: the name of an outlet stream of the case (see units)."),
                              tray_field("The tray it enters, 1 being the top; at most trays.")}};

const Schema kSideDrawSchema{
    "column side_draws[]",
    "A draw of liquid or vapour from a tray: a fraction of the phase's flow leaving the tray, the rest going on to "
    "the next tray. The column's outlet `id.name`.",
    {text("name", "The outlet's name (non-empty, without a dot; not `distillate`, `bottoms` or `water`)."),
     tray_field("The tray drawn from, 1 being the top; at most trays; a vapour draw below tray 1."),
     choice_or("phase", "liquid", {"liquid", "vapour"}, "The phase drawn."),
     number("fraction", "", 0.0, 0.95,
            "The share of the tray's liquid over its weir (of its vapour rising) that the draw takes.", true)}};

}  // namespace

// k counts from 0 and trays from 1, so k = 4 finds a draw on tray 5. The reboiler matches no tray
// and gives 0. The first match is the whole share, as read_side_streams allows one draw per phase
// and tray.
double ColumnSideStreams::drawn(std::size_t k, bool vapour) const {
  for (const ColumnDraw& d : draws)
    if (d.vapour == vapour && static_cast<std::size_t>(d.tray) == k + 1) return d.fraction;
  return 0.0;
}

std::vector<Field> side_stream_fields() {
  Field feeds = list("side_feeds", &kSideFeedSchema, "Feeds beside the main one, each onto its tray (may be empty).");
  Field draws = list("side_draws", &kSideDrawSchema, "Draws of liquid or vapour from trays (may be empty).");
  // Both lists may be left out; for_each_item then visits nothing.
  feeds.required = draws.required = false;
  return {feeds, draws};
}

namespace {

// The items of an optional list of objects (none when the key is absent).
template <class F>
void for_each_item(const Reader& r, const std::string& key, const Schema& items, F f) {
  if (!r.has(key)) return;
  const nlohmann::json& list = r.at(key);
  if (!list.is_array()) throw CaseError(r.path(key), "expected a list");
  // Each item's reader carries a path such as `side_draws[1]`, so that a refusal points at the
  // entry.
  for (std::size_t i = 0; i < list.size(); ++i) f(Reader(list[i], r.path(key) + "[" + std::to_string(i) + "]", items));
}

int tray_of(const Reader& item, int trays) {
  // The field is declared with a default of 1, so a missing tray is caught here before the number
  // is read.
  item.at("tray");  // missing: refused
  const int k = item.integer("tray");
  if (k > trays) throw CaseError(item.path("tray"), number_text(k) + " must not exceed trays, " + number_text(trays));
  return k;
}

}  // namespace

ColumnSideStreams read_side_streams(const Reader& r, int trays, const std::vector<std::string>& reserved) {
  ColumnSideStreams s;
  for_each_item(r, "side_feeds", kSideFeedSchema, [&](const Reader& item) {
    // The name is read but not stored; the spec keeps only the tray, at the feed's place in the
    // list.
    item.text("inlet");
    s.feed_trays.push_back(tray_of(item, trays));
  });
  // Starting from the reserved names lets one search refuse both a clash with the column's own
  // ports and a repeated draw name.
  std::vector<std::string> names = reserved;
  for_each_item(r, "side_draws", kSideDrawSchema, [&](const Reader& item) {
    ColumnDraw d;
    d.name = item.text("name");
    if (d.name.empty() || d.name.find('.') != std::string::npos)
      throw CaseError(item.path("name"), "a draw's name is a non-empty name without a dot");
    if (std::find(names.begin(), names.end(), d.name) != names.end())
      throw CaseError(item.path("name"), "the name \"" + d.name + "\" is taken (" + listed(names) + ")");
    names.push_back(d.name);
    d.tray = tray_of(item, trays);
    d.vapour = item.choice("phase") == "vapour";
    d.fraction = item.number("fraction");
    if (d.vapour && d.tray == 1)
      throw CaseError(item.path("tray"), "tray 1's vapour is the condenser's; draw the distillate or a lower tray's vapour");
    // A second draw of the same phase would be lost to drawn(), which stops at the first match. A
    // liquid and a vapour draw may share a tray.
    for (const ColumnDraw& o : s.draws)
      if (o.tray == d.tray && o.vapour == d.vapour)
        throw CaseError(item.path("tray"), "tray " + number_text(d.tray) + " has a " + (d.vapour ? "vapour" : "liquid") +
                                               " draw already (" + o.name + ")");
    s.draws.push_back(d);
  });
  return s;
}

std::vector<std::string> draw_names(const Reader& r) {
  std::vector<std::string> names;
  for_each_item(r, "side_draws", kSideDrawSchema, [&](const Reader& item) { names.push_back(item.text("name")); });
  return names;
}

// Only the flow is scaled by the fraction: drawing 0.25 of 0.04 kmol/s gives 0.01, with
// composition, enthalpy and pressure those of the whole phase. The fraction is a constant, so it
// scales the flow's derivatives too.
void write_draw(Stream& s, const UnitEquations& eq, double fraction, const Value& F, std::size_t z_first, VecView u,
                std::size_t n, const Value& h, std::size_t iP) {
  s.flow.set(fraction * F.value);
  // F's derivatives are by the unit's own unknowns; eq.column turns each index into the
  // flowsheet's, which the stream's readers need.
  for (const auto& [c, v] : F.d) s.flow.d.emplace_back(eq.column(c), fraction * v);
  s.z.resize(n);
  for (std::size_t j = 0; j < n; ++j) s.z[j].set(u[idx(z_first + j)], {{eq.column(z_first + j), 1.0}});
  s.h.set(h.value);
  for (const auto& [c, v] : h.d) s.h.d.emplace_back(eq.column(c), v);
  s.P.set(u[idx(iP)], {{eq.column(iP), 1.0}});
}

}  // namespace lpsim
