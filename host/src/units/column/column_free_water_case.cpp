/*
 * Declares the column's two free-water keys and turns their text into a sorted list of tray
 * numbers and a draw rate. has_free_water answers from the text alone, while read_free_water
 * parses it with the tray count and components at hand and throws a CaseError at the first thing
 * it refuses.
 */
#include "units/column/column_free_water_case.h"

#include <algorithm>
#include <cctype>

namespace lpsim {

std::vector<Field> free_water_fields() {
  return {text_or("free_water_trays", "",
                  "Trays whose liquid may stand with free water (pure water, drawn off the tray into the outlet "
                  "`id.water`): `all`, or tray numbers and ranges such as `1-4,7`; none when empty. Needs WATER among "
                  "the components; water does not dissolve in those trays' hydrocarbon liquid."),
          number_or("free_water_outflow_per_s", "1/s", 0.05, 0.0, 10.0,
                    "Each such tray's free-water draw over its free-water holdup.", true)};
}

bool has_free_water(const Reader& r) { return !r.text("free_water_trays").empty(); }

namespace {

// A tray number of the list at text[at...], advancing at; -1 when there is none.
int tray_number(const std::string& text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  // No digit, or more than four, gives -1; the length limit keeps std::stoi within the range of
  // int.
  if (at == start || at - start > 4) return -1;
  return std::stoi(text.substr(start, at - start));
}

}  // namespace

ColumnFreeWaterSpec read_free_water(const Reader& r, int trays, const std::vector<std::string>& components) {
  ColumnFreeWaterSpec s;
  s.outflow_per_s = r.number("free_water_outflow_per_s");
  const std::string text = r.text("free_water_trays");
  if (text.empty()) return s;
  const std::string where = r.path("free_water_trays");
  if (std::find(components.begin(), components.end(), "WATER") == components.end())
    throw CaseError(where, "free water on trays needs WATER among the components");
  if (text == "all") {
    for (int k = 1; k <= trays; ++k) s.trays.push_back(k);
    return s;
  }
  std::size_t at = 0;
  while (true) {
    const int first = tray_number(text, at);
    int last = first;
    // In `1-4,7` the first round gives first 1 and last 4, the second first = last = 7. An open
    // range such as `3-` gives last = -1, refused below as last < first.
    if (first >= 0 && at < text.size() && text[at] == '-') {
      ++at;
      last = tray_number(text, at);
    }
    if (first < 1 || last < first)
      throw CaseError(where, "\"" + text + "\" is not `all` or a list of trays and ranges such as `1-4,7`");
    // Checked before the loop, so a huge range cannot fill the list first.
    if (last > trays) throw CaseError(where, "tray " + number_text(last) + " beyond the column's " + number_text(trays));
    for (int k = first; k <= last; ++k) {
      if (std::find(s.trays.begin(), s.trays.end(), k) != s.trays.end())
        throw CaseError(where, "tray " + number_text(k) + " named twice");
      s.trays.push_back(k);
    }
    // The text may end only after an item: a trailing comma goes round again and is refused for
    // want of a number.
    if (at == text.size()) break;
    if (text[at] != ',') throw CaseError(where, "\"" + text + "\" is not `all` or a list of trays and ranges such as `1-4,7`");
    ++at;
  }
  // The list may be written in any order, but write_free_water_outlet takes the front entry as the
  // highest tray.
  std::sort(s.trays.begin(), s.trays.end());
  return s;
}

}  // namespace lpsim
