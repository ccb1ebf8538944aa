// Property contexts: opening from a host's component list, closing, lookups.
#include "thermokernel/contexts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "hoststore/store.h"
#include "thermokernel/call_count.h"
#include "thermokernel/print_sink.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace tp {
namespace {

// Host call records carry a tag in their upper half, so a stray integer is not taken for one.
constexpr int64_t kRecordTag = int64_t{0x54504358} << 32;  // "TPCX"

// Owns the open contexts by value. A std::map doesn't move its elements, so a pointer from a
// lookup survives the opening and closing of other contexts and ends only when its own context is
// erased or the map is cleared.
struct Registry {
  std::map<int64_t, Context> contexts;  // by number
  int64_t next_number = 1;
  int64_t current = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Only blanks and tabs are trimmed, so " peng-rob " becomes "PENG-ROB". A null pointer and an
// all-blank text both give an empty string.
std::string upper_trimmed(const char* text) {
  std::string s = text == nullptr ? std::string() : std::string(text);
  const size_t first = s.find_first_not_of(" \t");
  const size_t last = s.find_last_not_of(" \t");
  s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Expects a name already put through upper_trimmed, as the comparison is exact. TK_METHOD_NONE
// means "not known" here, and tp_context_open refuses on it.
int64_t method_code(const std::string& name) {
  if (name == "IDEAL") return TK_METHOD_IDEAL;
  if (name == "PENG-ROB") return TK_METHOD_PENG_ROB;
  return TK_METHOD_NONE;
}

void append_problem(std::string& problems, const std::string& text) {
  problems += problems.empty() ? "" : "; ";
  problems += text;
}

// Kernel order: database order, rotated by one place when it equals the host order.
std::vector<int64_t> kernel_to_host_order(const std::vector<const ComponentRecord*>& host) {
  const int64_t n = static_cast<int64_t>(host.size());
  std::vector<int64_t> order(static_cast<size_t>(n));
  // The entries are 1-based host positions, hence the a - 1 and b - 1 in the comparison below.
  for (int64_t h = 0; h < n; ++h) order[static_cast<size_t>(h)] = h + 1;
  std::sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
    return host[static_cast<size_t>(a - 1)]->database_index < host[static_cast<size_t>(b - 1)]->database_index;
  });
  // Database indices 5, 2, 9 sort to host order 2, 1, 3 and stay so. Indices 2, 5, 9 give 1, 2, 3,
  // which is rotated to 2, 3, 1. With more than one component the kernel order therefore differs
  // from the host order; a single component stays in place.
  if (std::is_sorted(order.begin(), order.end())) std::rotate(order.begin(), order.begin() + (n > 1 ? 1 : 0), order.end());
  return order;
}

// The member pointer names which handle of a Context receives the block, so one loop can serve all
// the reservations.
struct BlockRequest {
  int64_t Context::*handle;
  int64_t words;
  bool real;
};

// Stops at the first reservation that fails and leaves the handles already obtained in the
// context; the caller must then run release_blocks.
bool reserve_blocks(Context& c) {
  const int64_t n = c.n;
  const BlockRequest requests[] = {
      {&Context::settings_handle, TK_SETTINGS_WORDS, false},
      {&Context::list_handle, n, false},
      {&Context::map_handle, n, false},
      {&Context::flags_handle, n, false},
      {&Context::mw_handle, n, true},
      {&Context::options_handle, TK_OPTION_WORDS, false},
      {&Context::work_handle, TK_WORK_WORDS * n, true},
      {&Context::flash_handle, TK_FLASH_WORDS * flash_vector_words(n), true},
  };
  for (const BlockRequest& r : requests) {
    int64_t offset = 0;
    const int64_t code = r.real ? HS_AllocReal(&r.words, &(c.*r.handle), &offset)
                                : HS_AllocInt(&r.words, &(c.*r.handle), &offset);
    if (code != HS_OK) return false;
  }
  return true;
}

// A handle of 0 stands for "no block". That makes this usable on a partly reserved context, and
// zeroing each handle makes a second call harmless.
void release_blocks(Context& c) {
  for (int64_t* h : {&c.settings_handle, &c.list_handle, &c.map_handle, &c.flags_handle, &c.mw_handle,
                     &c.options_handle, &c.work_handle, &c.flash_handle}) {
    if (*h != 0) HS_Release(h);
    *h = 0;
  }
}

// Writes the context's fixed blocks: settings header, component list, map, flags, molar
// weights and property options.
void fill_blocks(const Context& c) {
  const int64_t settings = HS_Locate(&c.settings_handle);
  int64_t nonvolatile = 0, solids = 0;
  for (int64_t f : c.flags) {
    // Each comparison yields 0 or 1, so the sums count components; one with both flags is counted
    // in both.
    nonvolatile += (f & TP_FLAG_NONVOLATILE) != 0;
    solids += (f & TP_FLAG_SOLID) != 0;
  }
  const int64_t header[] = {c.n, c.number, 100, 8, c.method, c.free_water_method, nonvolatile, solids};
  for (size_t w = 0; w < std::size(header); ++w) *HS_Int(settings + static_cast<int64_t>(w)) = header[w];
  *HS_Int(settings + TK_SETTINGS_WATER) = c.water;

  const int64_t list = HS_Locate(&c.list_handle), map = HS_Locate(&c.map_handle);
  const int64_t flags = HS_Locate(&c.flags_handle), mw = HS_Locate(&c.mw_handle);
  // Kernel component k sits at word k - 1 of each block. If the kernel order is host 2, 3, 1, the
  // list holds 1, 2, 3 and the map 2, 3, 1.
  for (int64_t k = 1; k <= c.n; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    *HS_Int(list + k - 1) = k;
    *HS_Int(map + k - 1) = c.host_position[i];
    *HS_Int(flags + k - 1) = c.flags[i];
    *HS_Real(mw + k - 1) = c.kernel_components[i]->mw_kg_per_kmol;
  }

  const int64_t options = HS_Locate(&c.options_handle);
  const bool ideal = c.method == TK_METHOD_IDEAL;
  // The order of these words is a contract with their readers: the K-value entry points take the
  // method from word 0, the kij choice from word 1, the free-water method from word 4 and the
  // phase set from word 5, and TK_ChemistrySort takes the context number from word 6. Without
  // STEAM, word 4 repeats the property method.
  const int64_t words[] = {c.method,
                           ideal ? 0 : 1,  // built-in kij for PENG-ROB
                           ideal ? 1 : 0,  // vaporisation-route liquid enthalpy for IDEAL
                           0,              // that route's dH/dT is not returned
                           c.free_water_method == TK_METHOD_STEAM ? TK_METHOD_STEAM : c.method,
                           TK_PHASES_VL,
                           c.number};
  for (size_t w = 0; w < std::size(words); ++w) *HS_Int(options + static_cast<int64_t>(w)) = words[w];
}

}  // namespace

void write_message(char* message, size_t size, const std::string& text) {
  if (message == nullptr || size == 0) return;
  // The text goes through "%s" because it can contain ids and method names from the host, where a
  // percent sign must not act as a format.
  std::snprintf(message, size, "%s", text.c_str());
}

const Context* context_by_number(int64_t number) {
  auto it = registry().contexts.find(number);
  return it == registry().contexts.end() ? nullptr : &it->second;
}

const Context* context_by_record(int64_t call_record) {
  // The upper 32 bits must equal the tag and the lower 32 bits are the number: tag | 3 leads to
  // context 3, while a bare 3 is rejected here before any lookup.
  if ((call_record & ~int64_t{0xFFFFFFFF}) != kRecordTag) return nullptr;
  const Context* c = context_by_number(call_record & 0xFFFFFFFF);
  return (c != nullptr && c->call_record == call_record) ? c : nullptr;
}

// Numbers start at 1, so a current value of 0 finds nothing and gives nullptr, as does the number
// of a context that has been closed.
const Context* current_context() { return context_by_number(registry().current); }

void set_current_context(int64_t number) { registry().current = number; }

const ComponentRecord* kernel_component(const Context& context, int64_t k) {
  if (k < 1 || k > context.n) return nullptr;
  return context.kernel_components[static_cast<size_t>(k - 1)];
}

}  // namespace tp

using tp::Context;

// Works in two stages: every check on the definition adds its complaint to one text, so the host
// sees all problems at once, and only a definition without problems reaches the registry and the
// store. The call record is written on success only.
extern "C" int64_t tp_context_open(const TpContextSpec* definition, int64_t* call_record, char* message, size_t message_size) {
  std::string problems;
  if (definition == nullptr || call_record == nullptr) {
    tp::write_message(message, message_size, "tp_context_open: no context definition or no call record to fill");
    return TP_REFUSED;
  }
  const int64_t n = definition->component_count;
  std::vector<const tp::ComponentRecord*> host;
  if (n < 1 || definition->component_ids == nullptr) {
    tp::append_problem(problems, "no components given (count " + std::to_string(n) + ")");
  } else {
    std::string unknown;
    for (int64_t h = 0; h < n; ++h) {
      const char* id = definition->component_ids[h];
      const tp::ComponentRecord* c = tp::find_component(id == nullptr ? "" : id);
      if (c == nullptr) {
        // Appended piece by piece: a temporary built from a literal and a string makes gcc -O2
        // warn (-Wrestrict) about the copy inside the library.
        if (!unknown.empty()) unknown += ", ";
        unknown += '"';
        unknown += id == nullptr ? "" : id;
        unknown += "\" (the nearest is ";
        unknown += tp::nearest_component(id == nullptr ? "" : id)->id;
        unknown += ')';
      } else if (std::find(host.begin(), host.end(), c) != host.end()) {
        tp::append_problem(problems, std::string("component ") + c->id + " given twice");
      }
      // A null for an unknown id is pushed too, so that host[h] keeps matching host position h +
      // 1. Those nulls are never dereferenced, because an unknown id leads to the refusal below.
      host.push_back(c);
    }
    if (!unknown.empty()) tp::append_problem(problems, "unknown component ids: " + unknown);
  }
  const std::string method_name = tp::upper_trimmed(definition->property_method);
  const int64_t method = tp::method_code(method_name);
  if (method == TK_METHOD_NONE)
    tp::append_problem(problems, "unknown property method \"" + std::string(definition->property_method ? definition->property_method : "") +
                                 "\" (known: IDEAL, PENG-ROB)");
  const std::string water_name = tp::upper_trimmed(definition->free_water_method);
  // A null, blank or "NONE" name leaves the method at TK_METHOD_NONE. The error branch builds a
  // string from the raw pointer, which is sound because a non-empty trimmed name can't come from a
  // null.
  int64_t free_water = TK_METHOD_NONE;
  if (water_name == "STEAM")
    free_water = TK_METHOD_STEAM;
  else if (!water_name.empty() && water_name != "NONE")
    tp::append_problem(problems, "unknown free-water method \"" + std::string(definition->free_water_method) +
                                 "\" (known: STEAM, or none)");
  if (definition->component_flags != nullptr && n > 0) {
    for (int64_t h = 0; h < n; ++h) {
      const int64_t f = definition->component_flags[h];
      // Masks out the two flags the kernel knows; a remaining bit is a problem, reported with the
      // 1-based host position.
      if ((f & ~int64_t{TP_FLAG_NONVOLATILE | TP_FLAG_SOLID}) != 0)
        tp::append_problem(problems, "component " + std::to_string(h + 1) + " has unknown flags " + std::to_string(f));
    }
  }
  // Past this point host holds exactly n non-null, distinct records, which the ordering and the
  // loop below rely on.
  if (!problems.empty()) {
    tp::write_message(message, message_size, "tp_context_open refused: " + problems);
    return TP_REFUSED;
  }

  tp::Registry& r = tp::registry();
  Context c;
  // The number is used up even if the store then refuses the context, so numbers can have gaps but
  // aren't given out twice.
  c.number = r.next_number++;
  c.call_record = tp::kRecordTag | c.number;
  c.n = n;
  c.method = method;
  c.free_water_method = free_water;
  // Sized in advance because the loop runs in kernel order but fills this vector by host position.
  // For the order 2, 3, 1 it ends as 3, 1, 2: host component 1 is kernel component 3.
  c.kernel_number.assign(static_cast<size_t>(n), 0);
  for (int64_t host_position : tp::kernel_to_host_order(host)) {
    const size_t h = static_cast<size_t>(host_position - 1);
    c.kernel_components.push_back(host[h]);
    c.host_position.push_back(host_position);
    c.flags.push_back(definition->component_flags == nullptr ? 0 : definition->component_flags[h]);
    // The record was pushed just above, so the new size is its 1-based kernel number.
    c.kernel_number[h] = static_cast<int64_t>(c.kernel_components.size());
    if (std::strcmp(host[h]->id, "WATER") == 0) c.water = c.kernel_number[h];
  }
  // The context isn't in the registry yet, so blocks reserved before a failure must be released
  // here; nothing else would know their handles.
  if (!tp::reserve_blocks(c)) {
    tp::release_blocks(c);
    tp::write_message(message, message_size, "tp_context_open refused: the shared store cannot hold the context");
    return TP_REFUSED;
  }
  tp::fill_blocks(c);
  *call_record = c.call_record;
  r.contexts.emplace(c.number, std::move(c));
  tp::write_message(message, message_size, "");
  return TP_OK;
}

extern "C" int64_t tp_context_close(int64_t call_record) {
  const Context* found = tp::context_by_record(call_record);
  if (found == nullptr) return TP_REFUSED;
  tp::Registry& r = tp::registry();
  // The lookup hands out a const pointer; the entry is fetched again because release_blocks has to
  // change its handles.
  Context& c = r.contexts.at(found->number);
  tp::release_blocks(c);
  // Without this the current number would go on naming a closed context. With 0 the lookup gives
  // nullptr until the next set_current_context.
  if (r.current == c.number) r.current = 0;
  r.contexts.erase(c.number);
  return TP_OK;
}

// An open context has at least one component, so 0 can only mean that the record matches none.
extern "C" int64_t tp_context_component_count(int64_t call_record) {
  const Context* c = tp::context_by_record(call_record);
  return c == nullptr ? 0 : c->n;
}

extern "C" int64_t tp_database_component_count(void) {
  return static_cast<int64_t>(tp::component_table().size());
}

extern "C" int64_t tp_database_component_find(const char* id) {
  const tp::ComponentRecord* c = id == nullptr ? nullptr : tp::find_component(id);
  return c == nullptr ? 0 : c->database_index;
}

// The returned text belongs to the database record and isn't the caller's to free; an index
// without a record gives nullptr.
extern "C" const char* tp_database_component_id(int64_t index) {
  const tp::ComponentRecord* c = tp::component_at(index);
  return c == nullptr ? nullptr : c->id;
}

extern "C" int64_t tp_store_compact(void) { return tp::store_compact(); }

// Closes all contexts and clears the shared state. next_number is left alone, so a call record
// from before the reset can't match a context opened after it.
extern "C" void tp_platform_reset(void) {
  tp::Registry& r = tp::registry();
  // Must come before the clear, which destroys the only copies of the handles, and before
  // store_reset, so that the handles are released in the store that issued them.
  for (auto& [number, c] : r.contexts) tp::release_blocks(c);
  r.contexts.clear();
  r.current = 0;
  tp::store_reset();
  tp::store_records_reset();
  std::fill(std::begin(TK_WORK_OFFSETS), std::end(TK_WORK_OFFSETS), 0);
  std::fill(std::begin(TK_FLASH_OFFSETS), std::end(TK_FLASH_OFFSETS), 0);
  TK_PRINT_LEVEL = 0;
  tp::print_sink_reset();
  tp::call_count_reset();
}
