// The schema of the case file, one table of keys per object (every key with its kind, unit,
// default, allowed values and meaning), and the strict reader that parses a JSON object through
// its table: a key not in the table is an error naming the nearest valid key, a value out of
// range or of the wrong kind an error naming the field. The case-file reference (CASES.md) is
// generated from the same tables.
#pragma once

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace lpsim {

// A bad case file: the message names the file and the field.
class CaseError : public std::runtime_error {
 public:
  CaseError(const std::string& field, const std::string& what);
  const std::string& field() const { return field_; }
  // The same error with the case file's name in front.
  CaseError in_file(const std::string& path) const;

 private:
  CaseError(std::string field, std::string message, int) : std::runtime_error(message), field_(std::move(field)) {}
  std::string field_;
};

// Mole fractions must sum to 1 within this; they are then normalised exactly.
inline constexpr double kCompositionTolerance = 1e-4;
inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

enum class FieldKind { number, integer, text, choice, flag, object, composition, fractions, id_list, object_list };

struct Schema;

struct Field {
  std::string key;
  FieldKind kind = FieldKind::number;
  std::string unit;            // "s", "kmol/h", "" for none
  bool required = false;
  double number_default = 0.0;  // number, integer, flag (0 or 1)
  std::string text_default;     // text, choice
  std::vector<std::string> allowed;  // choice
  double lo = -kUnbounded, hi = kUnbounded;
  bool lo_open = false;              // lo itself excluded
  const Schema* object = nullptr;    // object and object_list
  std::string meaning;
};

struct Schema {
  std::string name;  // as the reference titles it: "solver", "unit type flash_drum"
  std::string meaning;
  std::vector<Field> fields;
  const Field* find(const std::string& key) const;
};

// Field builders, so that a table reads as one line per key.
Field number(std::string key, std::string unit, double lo, double hi, std::string meaning, bool lo_open = false);
Field number_or(std::string key, std::string unit, double fallback, double lo, double hi, std::string meaning,
                bool lo_open = false);
Field integer_or(std::string key, int fallback, int lo, int hi, std::string meaning);
Field text(std::string key, std::string meaning);
Field text_or(std::string key, std::string fallback, std::string meaning);
Field choice_or(std::string key, std::string fallback, std::vector<std::string> allowed, std::string meaning);
Field flag_or(std::string key, bool fallback, std::string meaning);
Field object(std::string key, const Schema& s, bool required, std::string meaning);
Field composition(std::string key, bool required, std::string meaning);
// A required object of fractions keyed by names the case chooses (a splitter's outlets).
Field fractions(std::string key, std::string meaning);
// A required list: of texts (no schema) or of objects of the schema.
Field list(std::string key, const Schema* items, std::string meaning);

// Reads one JSON object through its schema, keeping the dotted path of every field for the
// messages. Every key the object holds must be in the schema (or in extra_keys, read by the
// caller); the nearest valid key is named otherwise. Keeps references to the node and the
// schema, which must outlive it.
class Reader {
 public:
  Reader(const nlohmann::json& node, std::string path, const Schema& schema,
         const std::vector<std::string>& extra_keys = {});

  std::string path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  bool has(const std::string& key) const { return node_.contains(key); }
  const nlohmann::json& at(const std::string& key) const;

  double number(const std::string& key) const;
  int integer(const std::string& key) const;
  std::string text(const std::string& key) const;
  std::string choice(const std::string& key) const;
  bool flag(const std::string& key) const;
  Reader object(const std::string& key) const;  // the field must be present (check has() first)
  // Mole fractions keyed by component id; absent components are 0.
  std::vector<double> composition(const std::string& key, const std::vector<std::string>& ids) const;
  // Fractions keyed by name, in the object's order: each above 0, their sum 1 within the
  // composition tolerance (then normalised); a name is non-empty, without a dot.
  std::vector<std::pair<std::string, double>> fractions(const std::string& key) const;

 private:
  const Field& field(const std::string& key, FieldKind kind) const;
  const nlohmann::json& node_;
  std::string path_;
  const Schema& schema_;
};

// The nearest of the candidates to word (fewest single-character edits).
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);
// "a, b, c"
std::string listed(const std::vector<std::string>& words);

// The reference of the listed schemas in Markdown, one table each.
std::string schema_reference(const std::vector<const Schema*>& schemas);

}  // namespace lpsim
