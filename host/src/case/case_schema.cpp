/*
 * Builds the key tables of the case file, reads JSON objects through them and renders them as
 * Markdown. The builder functions each fill one Field. A Reader pairs a JSON node with its Schema,
 * rejects unknown keys when it is constructed, and its typed getters then look up the Field, check
 * the value or fall back to the default. A nested object gets its own Reader with a longer dotted
 * path, so a message gives the full place. Bad input throws CaseError, while a getter that does
 * not fit the table throws std::logic_error. Because schema_reference walks the same tables, a
 * default changed there reaches both parser and reference.
 */
#include "case/case_schema.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace lpsim {

using nlohmann::json;

CaseError::CaseError(const std::string& field, const std::string& what)
    : std::runtime_error(field.empty() ? what : "field '" + field + "': " + what), field_(field) {}

// Uses the private constructor, whose unused int only selects the overload. what() already holds
// the "field '...': " prefix, and the public constructor would add it a second time. The field is
// carried over, so field() still answers on the new error.
CaseError CaseError::in_file(const std::string& path) const {
  return CaseError(field_, "case file " + path + ": " + what(), 0);
}

// The pointer goes into the fields vector, so it holds only as long as that vector is not changed.
// Null means the key is not in the table.
const Field* Schema::find(const std::string& key) const {
  for (const Field& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

namespace {

Field field_of(std::string key, FieldKind kind, std::string unit = "") {
  Field f;
  f.key = std::move(key);
  f.kind = kind;
  f.unit = std::move(unit);
  return f;
}

}  // namespace

// hi is always inclusive; lo is excluded only with lo_open. Pass kUnbounded for a side without a
// limit: the reader's message and the reference then leave that bound out.
Field number(std::string key, std::string unit, double lo, double hi, std::string meaning, bool lo_open) {
  Field f = field_of(std::move(key), FieldKind::number, std::move(unit));
  f.required = true;
  f.lo = lo;
  f.hi = hi;
  f.lo_open = lo_open;
  f.meaning = std::move(meaning);
  return f;
}

Field number_or(std::string key, std::string unit, double fallback, double lo, double hi, std::string meaning,
                bool lo_open) {
  Field f = number(std::move(key), std::move(unit), lo, hi, std::move(meaning), lo_open);
  f.required = false;
  // The fallback is not checked against lo and hi, here or when it is read, so the table's author
  // has to keep it in range.
  f.number_default = fallback;
  return f;
}

// Default and bounds travel through the double members of Field, which hold a 32-bit int exactly.
// As both bounds are ints, a value that passes the range check also fits the int that
// Reader::integer returns.
Field integer_or(std::string key, int fallback, int lo, int hi, std::string meaning) {
  Field f = number_or(std::move(key), "", fallback, lo, hi, std::move(meaning));
  f.kind = FieldKind::integer;
  return f;
}

Field text(std::string key, std::string meaning) {
  Field f = field_of(std::move(key), FieldKind::text);
  f.required = true;
  f.meaning = std::move(meaning);
  return f;
}

Field text_or(std::string key, std::string fallback, std::string meaning) {
  Field f = text(std::move(key), std::move(meaning));
  f.required = false;
  f.text_default = std::move(fallback);
  return f;
}

// The field stays not required, and the fallback is returned without being looked up in allowed,
// so it has to be one of the allowed words.
Field choice_or(std::string key, std::string fallback, std::vector<std::string> allowed, std::string meaning) {
  Field f = field_of(std::move(key), FieldKind::choice);
  f.text_default = std::move(fallback);
  f.allowed = std::move(allowed);
  f.meaning = std::move(meaning);
  return f;
}

Field flag_or(std::string key, bool fallback, std::string meaning) {
  Field f = field_of(std::move(key), FieldKind::flag);
  f.number_default = fallback ? 1.0 : 0.0;
  f.meaning = std::move(meaning);
  return f;
}

Field object(std::string key, const Schema& s, bool required, std::string meaning) {
  Field f = field_of(std::move(key), FieldKind::object);
  // Only the address is kept, so the schema must outlive every Field and Reader that refers to it.
  f.object = &s;
  f.required = required;
  f.meaning = std::move(meaning);
  return f;
}

Field composition(std::string key, bool required, std::string meaning) {
  Field f = field_of(std::move(key), FieldKind::composition, "mole fraction");
  f.required = required;
  f.lo = 0.0;
  f.hi = 1.0;
  f.meaning = std::move(meaning);
  return f;
}

Field list(std::string key, const Schema* items, std::string meaning) {
  // The schema pointer decides the kind: null gives a list of texts, anything else a list of
  // objects.
  Field f = field_of(std::move(key), items ? FieldKind::object_list : FieldKind::id_list);
  f.object = items;
  f.required = true;
  f.meaning = std::move(meaning);
  return f;
}

namespace {

// Levenshtein distance kept in a single row. Before pass i, row[j] is the distance from the first
// i-1 characters of a to the first j of b; the pass overwrites it for i characters. Example:
// "step" to "step_s" needs two insertions, so the result is 2.
std::size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saves the old row[j] before it is overwritten, because the next column needs it as its
      // diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Stream formatting keeps small values readable: 1e-8 gives "1e-08", where std::to_string would
// give "0.000000". It shows six significant digits.
std::string number_text(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

}  // namespace

std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  std::size_t best_distance = 0;
  for (const auto& c : candidates) {
    const std::size_t d = edit_distance(word, c);
    // The strict comparison lets the first of equally near candidates win. With no candidates the
    // result is an empty string.
    if (best.empty() || d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

std::string listed(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) {
    if (!s.empty()) s += ", ";
    s += w;
  }
  return s;
}

Reader::Reader(const json& node, std::string path, const Schema& schema, const std::vector<std::string>& extra_keys)
    : node_(node), path_(std::move(path)), schema_(schema) {
  if (!node_.is_object()) throw CaseError(path_, "expected an object, got " + node_.dump());
  // Unknown keys are refused before any value is read; otherwise a misspelt optional key would
  // silently leave its default in force.
  std::vector<std::string> valid = extra_keys;
  for (const Field& f : schema_.fields) valid.push_back(f.key);
  for (auto it = node_.begin(); it != node_.end(); ++it) {
    if (std::find(valid.begin(), valid.end(), it.key()) != valid.end()) continue;
    // this-> is needed: plain path is the constructor's parameter, which has already been moved
    // into path_.
    throw CaseError(this->path(it.key()), "unknown key " + quoted(it.key()) + "; the nearest valid key is " +
                                              quoted(nearest(it.key(), valid)) + " (valid here: " + listed(valid) + ")");
  }
}

const json& Reader::at(const std::string& key) const {
  // A key present with the value null counts as present, so it gets no default and fails the
  // getter's kind check instead.
  if (!node_.contains(key)) throw CaseError(path(key), "missing");
  return node_.at(key);
}

const Field& Reader::field(const std::string& key, FieldKind kind) const {
  const Field* f = schema_.find(key);
  // A logic_error, not a CaseError: the calling code and the table disagree, which no edit of the
  // case file can cure.
  if (!f || f->kind != kind) throw std::logic_error("case schema " + schema_.name + " has no such field: " + key);
  return *f;
}

double Reader::number(const std::string& key) const {
  const Field& f = field(key, FieldKind::number);
  if (!has(key) && !f.required) return f.number_default;
  const json& v = at(key);
  if (!v.is_number()) throw CaseError(path(key), "expected a number, got " + v.dump());
  const double d = v.get<double>();
  // Needed before the range test, since every comparison with NaN is false and NaN would pass it;
  // infinity would pass where hi is unbounded.
  if (!std::isfinite(d)) throw CaseError(path(key), "not a finite number");
  // With lo = 0, the value 0 is refused when lo_open is set and accepted when it is not.
  if ((f.lo_open ? d <= f.lo : d < f.lo) || d > f.hi) {
    std::ostringstream m;
    m << "value " << d << " is not physical here; expected " << (f.lo_open ? "> " : ">= ") << f.lo;
    if (std::isfinite(f.hi)) m << " and <= " << f.hi;
    throw CaseError(path(key), m.str());
  }
  return d;
}

int Reader::integer(const std::string& key) const {
  const Field& f = field(key, FieldKind::integer);
  if (!has(key)) return static_cast<int>(f.number_default);
  const json& v = at(key);
  // A number written as 5.0 is a floating-point value to the JSON library and is refused here; 5
  // is accepted.
  if (!v.is_number_integer()) throw CaseError(path(key), "expected an integer, got " + v.dump());
  const auto i = v.get<long long>();
  if (static_cast<double>(i) < f.lo || static_cast<double>(i) > f.hi)
    throw CaseError(path(key), "value " + std::to_string(i) + " outside " + number_text(f.lo) + ".." + number_text(f.hi));
  return static_cast<int>(i);
}

std::string Reader::text(const std::string& key) const {
  const Field& f = field(key, FieldKind::text);
  if (!has(key) && !f.required) return f.text_default;
  const json& v = at(key);
  if (!v.is_string()) throw CaseError(path(key), "expected a text, got " + v.dump());
  return v.get<std::string>();
}

std::string Reader::choice(const std::string& key) const {
  const Field& f = field(key, FieldKind::choice);
  if (!has(key)) return f.text_default;
  const json& v = at(key);
  if (!v.is_string()) throw CaseError(path(key), "expected a text, got " + v.dump());
  const std::string s = v.get<std::string>();
  if (std::find(f.allowed.begin(), f.allowed.end(), s) != f.allowed.end()) return s;
  std::vector<std::string> q;
  for (const auto& a : f.allowed) q.push_back(quoted(a));
  throw CaseError(path(key), quoted(s) + " is not one of " + listed(q));
}

bool Reader::flag(const std::string& key) const {
  const Field& f = field(key, FieldKind::flag);
  if (!has(key)) return f.number_default != 0.0;
  if (!at(key).is_boolean()) throw CaseError(path(key), "expected true or false");
  return at(key).get<bool>();
}

Reader Reader::object(const std::string& key) const {
  const Field* f = schema_.find(key);
  if (!f || !f->object) throw std::logic_error("case schema " + schema_.name + " has no object field: " + key);
  return Reader(at(key), path(key), *f->object);
}

Field fractions(std::string key, std::string meaning) {
  Field f = field_of(std::move(key), FieldKind::fractions);
  f.required = true;
  f.meaning = std::move(meaning);
  return f;
}

namespace {

// Fractions must sum to 1 within the composition tolerance; they are then normalised exactly.
void normalise_fractions(std::vector<double>& v, const std::string& path, const char* what) {
  double sum = 0.0;
  for (double x : v) sum += x;
  // Negated so that a NaN sum fails too. An empty composition sums to 0 and is refused here, so
  // the division below has a divisor close to 1. Example: three fractions of 0.33333 sum to
  // 0.99999, which is within 1e-4, and each becomes 1/3.
  if (!(std::fabs(sum - 1.0) <= kCompositionTolerance)) {
    std::ostringstream m;
    m << what << " sum to " << sum << ", expected 1 within " << kCompositionTolerance;
    throw CaseError(path, m.str());
  }
  for (double& x : v) x /= sum;
}

}  // namespace

std::vector<std::pair<std::string, double>> Reader::fractions(const std::string& key) const {
  // Called only for its check that the table has this key with this kind.
  field(key, FieldKind::fractions);
  const json& node = at(key);
  if (!node.is_object() || node.empty()) throw CaseError(path(key), "expected an object of fractions by name");
  std::vector<std::string> names;
  std::vector<double> values;
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string where = path(key) + "." + it.key();
    // Paths are joined with dots, so a dot inside a name would read as another level.
    if (it.key().empty() || it.key().find('.') != std::string::npos)
      throw CaseError(where, "a name here is non-empty and without a dot");
    if (!it.value().is_number()) throw CaseError(where, "expected a number, got " + it.value().dump());
    const double v = it.value().get<double>();
    if (!(v > 0.0 && v <= 1.0))
      throw CaseError(where, "value " + number_text(v) + " is not physical here; expected > 0 and <= 1");
    names.push_back(it.key());
    values.push_back(v);
  }
  normalise_fractions(values, path(key), "fractions");
  std::vector<std::pair<std::string, double>> out;
  for (std::size_t k = 0; k < names.size(); ++k) out.emplace_back(names[k], values[k]);
  return out;
}

std::vector<double> Reader::composition(const std::string& key, const std::vector<std::string>& ids) const {
  field(key, FieldKind::composition);
  const json& node = at(key);
  if (!node.is_object()) throw CaseError(path(key), "expected an object of mole fractions by component id");
  // Results follow the order of ids, not of the JSON object. With ids METHANE, ETHANE and the
  // object {"ETHANE": 1.0} the result is 0, 1.
  std::vector<double> z(ids.size(), 0.0);
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string where = path(key) + "." + it.key();
    // The position in ids is also the index into z; a position equal to ids.size() means not
    // found.
    const auto i = static_cast<std::size_t>(std::find(ids.begin(), ids.end(), it.key()) - ids.begin());
    if (i == ids.size())
      throw CaseError(where, "component " + quoted(it.key()) + " is not in the case's component list (" +
                                 listed(ids) + "); the nearest is " + quoted(nearest(it.key(), ids)));
    if (!it.value().is_number()) throw CaseError(where, "expected a number, got " + it.value().dump());
    const double v = it.value().get<double>();
    // Zero is accepted here, unlike in fractions(), so a component may be listed although it is
    // absent from the mixture.
    if (!std::isfinite(v) || v < 0.0 || v > 1.0)
      throw CaseError(where, "value " + number_text(v) + " is not physical here; expected >= 0 and <= 1");
    z[i] = v;
  }
  normalise_fractions(z, path(key), "mole fractions");
  return z;
}

namespace {

const char* kind_name(FieldKind k) {
  switch (k) {
    case FieldKind::number: return "number";
    case FieldKind::integer: return "integer";
    case FieldKind::text: return "text";
    // A choice is a JSON string in the case file; its permitted words appear in the allowed
    // column.
    case FieldKind::choice: return "text";
    case FieldKind::flag: return "true or false";
    case FieldKind::object: return "object";
    case FieldKind::composition: return "object of mole fractions";
    case FieldKind::fractions: return "object of fractions";
    case FieldKind::id_list: return "list of texts";
    case FieldKind::object_list: return "list of objects";
  }
  return "";
}

// Infinite bounds are left out: an open lo of 0 without upper limit gives "> 0", and 0 to 1 gives
// ">= 0, <= 1".
std::string range_text(const Field& f) {
  if (f.kind != FieldKind::number && f.kind != FieldKind::integer) return "";
  std::string s;
  if (std::isfinite(f.lo)) {
    s += f.lo_open ? "> " : ">= ";
    s += number_text(f.lo);
  }
  if (std::isfinite(f.hi)) {
    s += s.empty() ? "<= " : ", <= ";
    s += number_text(f.hi);
  }
  return s;
}

std::string default_text(const Field& f) {
  // Tested first, because a required field's stored default is never used by the reader.
  if (f.required) return "required";
  switch (f.kind) {
    case FieldKind::number:
    case FieldKind::integer: return number_text(f.number_default);
    case FieldKind::flag: return f.number_default != 0.0 ? "true" : "false";
    case FieldKind::text:
    case FieldKind::choice: return f.text_default.empty() ? "none" : "`" + f.text_default + "`";
    default: return "none";
  }
}

}  // namespace

std::string schema_reference(const std::vector<const Schema*>& schemas) {
  std::ostringstream o;
  for (const Schema* s : schemas) {
    o << "\n## " << s->name << "\n\n" << s->meaning << "\n\n";
    // The six columns here must keep the order in which the row below writes its cells.
    o << "| key | kind | unit | default | allowed | meaning |\n|---|---|---|---|---|---|\n";
    for (const Field& f : s->fields) {
      // Range and word list share one cell. range_text is empty for a choice, so its list starts
      // without a comma.
      std::string allowed = range_text(f);
      for (const auto& a : f.allowed) {
        allowed += allowed.empty() ? "`" : ", `";
        allowed += a;
        allowed += '`';
      }
      std::string meaning = f.meaning;
      if (f.object) {
        meaning += meaning.empty() ? "See " : " See ";
        meaning += f.object->name;
        meaning += '.';
      }
      o << "| `" << f.key << "` | " << kind_name(f.kind) << " | " << f.unit << " | " << default_text(f) << " | "
        << allowed << " | " << meaning << " |\n";
    }
  }
  return o.str();
}

}  // namespace lpsim
