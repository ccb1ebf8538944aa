// libFuzzer target: the 36 host entry points driven as a careless host would drive them.
//
// Each input starts from a freshly loaded module and platform: one handshake (a checking sink and
// an options handler that allows local properties), three property contexts (light
// hydrocarbons by Peng-Robinson; hexane, water and propane with STEAM free water; water,
// 1-butanol and nitrogen, which splits into two liquids). The input is then read as a script
// (entry_point_script.h) of entry-point calls and of controls: the built-in option answers, the
// host's answers to single option codes, the print levels, and the platform's shared store
// (blocks reserved and released around the module's, compaction, the work block, allocation
// failures in the data-set store and in stage scratch).
//
// Every host buffer is a separate heap allocation exactly as long as declared. The input vector
// has a fenced gap after every input and the output vector one after every output; the output
// vector, each state vector and each derivative array end in fenced guard words. The rows of a
// derivative array between its declared rows and the leading dimension are filled with a marker.
// A finding, reported on standard error and ended by abort():
//  - a gap or guard was read (AddressSanitizer) or changed, or a derivative array's unused rows;
//  - the status after the call is not 1, 2, 4 or (evaluation and stage procedures) the host's own;
//  - status 4 came without a message from the module or the platform;
//  - a parameter procedure's status 1 or 2 came without a data-set number;
//  - an evaluation or stage procedure that set status 4, or was called in a mode that computes
//    nothing, changed its outputs or derivatives; values-only mode changed derivatives, and
//    derivatives-only mode changed values;
//  - status 2 came without a message;
//  - a parameter procedure that set status 4 changed its outputs;
//  - a call changed a data set it does not own: only a parameter procedure's successful call may
//    change one, its precall by adding the data set whose number it returns, its normal call the
//    data set its own instance's precall made since the last release (a state vector from before
//    a release must never name a data set made after it), its release by emptying the store;
//  - a call changed the state vector of another instance;
//  - a call that the options handler or the message sink made into the module while a call was in
//    progress (a kCallback control arms them) was not refused with status 4 and its message, or
//    changed anything.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/entry_point_script.h"
#include "fuzz/host_buffer.h"
#include "hostlink/handshake.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "params/work_block.h"
#include "procif/allocation_faults.h"
#include "procif/dataset_store.h"
#include "rigorous/platform_bridge.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace lp::fuzz {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMinInt = std::numeric_limits<int64_t>::min();
constexpr int64_t kMaxInt = std::numeric_limits<int64_t>::max();
constexpr double kUnwritten = -7.25e33;  // what the host had in its outputs and derivative arrays
constexpr int64_t kMostSlots = 64;       // the longest vector a script declares
constexpr int kMostRecords = 48;
constexpr int kInstances = 4;

// LP_FUZZ_TRACE set: every call and its status on standard error (for replaying one input).
const bool trace = std::getenv("LP_FUZZ_TRACE") != nullptr;

[[noreturn]] void finding(const char* procedure, const char* what) {
  std::fprintf(stderr, "FINDING in %s: %s\n", procedure, what);
  std::abort();
}

// ---- The host's objects --------------------------------------------------------------------

// The host's objects may call back into the module while a call is in progress (call_back_in).
void call_back_in(uint8_t from);

struct CheckingSink final : MessageSink {
  int messages = 0;
  std::string last_line;
  void PrintLine(const char* text) override {
    if (std::strlen(text) > 256) finding("message sink", "a line longer than 256 characters");
    last_line = text;
    call_back_in(kFromSink);
  }
  void EndMessage(int32_t) override { ++messages; }
};

int platform_lines = 0;
void count_platform_line(void*, const char*, int64_t) { ++platform_lines; }

// Answers the solver options a local-properties run needs; a script may change single answers.
struct ScriptedOptions final : ZRVOptionsHandler {
  struct Answer {
    int32_t status = 0;
    int32_t integer = 0;
    double real = 0.0;
    bool answered = true;
    std::string text;
    bool has_text = false;
  };
  std::map<int32_t, Answer> answers;

  void defaults() {
    answers.clear();
    for (int32_t code : {LP_OPTION_PROCEDURE_TEARING, LP_OPTION_TEAR_UPDATE, LP_OPTION_INTEGRATION_METHOD})
      answers[code].integer = 1;
    answers[LP_OPTION_INTEGRATOR_VARIANT].integer = 0;
    answers[LP_OPTION_SOLUTION_MODE].integer = 0;
    answers[LP_OPTION_TIME].real = 0.0;
    for (int32_t code : {LP_OPTION_RELATIVE_TOLERANCE_INITIAL, LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL,
                         LP_OPTION_ABSOLUTE_TOLERANCE, LP_OPTION_RELATIVE_TOLERANCE})
      answers[code].real = 1e-5;
  }
  int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) override {
    call_back_in(kFromOptions);
    const auto found = answers.find(code);
    if (found == answers.end() || !found->second.answered) return -1;
    *integer_value = found->second.integer;
    *real_value = found->second.real;
    if (found->second.has_text) *text = found->second.text.c_str();
    return found->second.status;
  }
};

CheckingSink sink;
ScriptedOptions options;
ScriptedOptions fallback_options;

// ---- Contexts and nominal values -----------------------------------------------------------

struct ContextDefinition {
  std::vector<const char*> ids;
  const char* method;
  const char* free_water;
  double T, P;
  std::vector<double> liquid, liquid2, vapour;
  const char* key;           // a key component of the liquid-liquid procedures
  const char* component_id;  // the stage component of the data-set stage procedures
};

const ContextDefinition kContexts[] = {
    {{"PROPANE", "METHANE", "N-BUTANE", "ETHANE"}, "PENG-ROB", nullptr, 20.0, 10.0,
     {0.5, 0.05, 0.4, 0.05}, {0.5, 0.05, 0.4, 0.05}, {0.4, 0.4, 0.05, 0.15}, "PROPANE", "PROPANE"},
    {{"HEXANE", "WATER", "PROPANE"}, "PENG-ROB", "STEAM", 60.0, 3.0,
     {0.85, 0.01, 0.14}, {0.001, 0.998, 0.001}, {0.2, 0.1, 0.7}, "WATER", "WATER"},
    {{"WATER", "BUTANOL", "NITROGEN"}, "PENG-ROB", nullptr, 40.0, 3.0,
     {0.09, 0.9, 0.01}, {0.9995, 0.0003, 0.0002}, {0.03, 0.1, 0.87}, "WATER", "BUTANOL"},
};
constexpr int kContextCount = 3;
int64_t context_records[kContextCount];

// ---- The entry points ----------------------------------------------------------------------

enum class Family { Evaluation, Parameter, RigorousStage, LocalStage, PhaseFraction };

// What an input means to the host, which fixes its kind and its nominal value.
enum class Role {
  T, P, Fraction, Slot, Correction, StageY, StageX, StageE, StageYin, A, B, Dataset,  // reals
  Liquid, Liquid2, Vapour, SlotVector, Efficiency, Entering,                            // vectors
  Switch, Phase,                                                                        // integers
  Crit, PhaseOption, ComponentId,                                                       // texts
  Keys                                                                                  // texts with a size entry
};

struct Procedure {
  const char* name;
  LM55IF_Procedure* entry;
  Family family;
  std::vector<Role> inputs;
  int outputs = 1;             // scalar outputs, or a vector output first
  bool vector_output = false;  // output 1 has output-size entry 1 as its length
  bool derivatives = false;
  int state_words = 0;  // 0: the procedure takes no state vector
  int context = 0;      // the context its nominal values come from
  bool keeps_host_status = false;  // a parameter procedure that leaves the status alone on success
};

std::vector<Role> repeat(std::vector<Role> head, Role r, int count, std::vector<Role> tail = {}) {
  head.insert(head.end(), static_cast<std::size_t>(count), r);
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

std::vector<Procedure> procedures() {
  using R = Role;
  using F = Family;
  const std::vector<R> three_phase = repeat({R::T, R::P, R::Liquid, R::Liquid2, R::Vapour, R::Fraction, R::Fraction,
                                             R::SlotVector, R::SlotVector},
                                            R::Slot, 11, {R::Switch});
  const std::vector<R> liquids =
      repeat({R::T, R::P, R::Liquid, R::Liquid2, R::Fraction, R::Fraction, R::SlotVector}, R::Slot, 8);
  const std::vector<R> keyed_three_phase = repeat(three_phase, R::Crit, 1, {R::Keys});
  const std::vector<R> keyed_liquids = repeat(liquids, R::Crit, 1, {R::Keys});
  // In the order of LP_ENTRY_POINTS.
  std::vector<Procedure> p = {
      {"pKValues", &LM55IF_GPP0KX, F::Evaluation, {R::T, R::P, R::Dataset, R::Phase}, 1, true, true},
      {"pKValues_Wat", &LM55IF_GPP0KW, F::Evaluation, {R::T, R::P, R::Dataset}, 1, false, true, 0, 1},
      {"pKllValues", &LM55IF_GPPKLL, F::Evaluation, {R::T, R::Dataset}, 1, true, true, 0, 2},
      {"pKlwValues", &LM55IF_GPPKLW, F::Evaluation, {R::T, R::Dataset}, 1, false, true, 0, 1},
      {"pEnth_Mol_Liq", &LM55IF_GPPLEX, F::Evaluation, {R::T, R::Liquid, R::Dataset, R::Phase}, 1, false, true},
      {"pEnth_Mol_Vap", &LM55IF_GPPVEX, F::Evaluation, {R::T, R::P, R::Vapour, R::Dataset}, 1, false, true},
      {"pEnth_Mol_Wat", &LM55IF_GPPWEX, F::Evaluation, {R::T, R::Dataset}, 1, false, true, 0, 1},
      {"pDens_Mass_Liq", &LM55IF_GPPLDX, F::Evaluation, {R::T, R::Dataset, R::Phase}, 1, false, true},
      {"pDens_mole_vap", &LM55IF_GPPVMX, F::Evaluation, {R::T, R::P, R::Dataset}, 1, false, true},
      {"pDens_Mass_Wat", &LM55IF_GPPWDX, F::Evaluation, {R::T, R::Dataset}, 1, false, true, 0, 1},
      {"pMolweight", &LM55IF_GPP0WX, F::Evaluation, {R::Liquid, R::Dataset}, 1, false, true},
      {"pEntr_Mol_Liq", &LM55IF_GPPLSX, F::Evaluation, {R::T, R::Liquid, R::Dataset}, 1, false, true},
      {"pEntr_Mol_Vap", &LM55IF_GPPVSX, F::Evaluation, {R::T, R::P, R::Vapour, R::Dataset}, 1, false, true},
      {"pEntr_Mol_Wat", &LM55IF_GPPWSX, F::Evaluation, {R::T, R::Dataset}, 1, false, true, 0, 1},
      {"pFlash2_par", &LM55IF_GPL2PF, F::Parameter,
       repeat({R::T, R::P, R::Liquid, R::Vapour, R::Fraction, R::SlotVector}, R::Slot, 6, {R::Switch}), 1, false,
       false, 5, 0},
      {"pFlash2w_par", &LM55IF_GPL2PW, F::Parameter,
       repeat({R::T, R::P, R::Liquid, R::Vapour, R::Fraction, R::Fraction, R::SlotVector}, R::Slot, 11), 1, false,
       false, 2, 1},
      {"pLiquid_par", &LM55IF_GPLLPR, F::Parameter, {R::T, R::P, R::Liquid}, 1, false, false, 2, 0, true},
      {"pVapor_par", &LM55IF_GPLVPR, F::Parameter, {R::T, R::P, R::Vapour}, 1, false, false, 2, 0, true},
      {"pWat_par", &LM55IF_GPLWPR, F::Parameter, {R::T, R::P}, 1, false, false, 2, 1, true},
      {"pFlash3_par", &LM55IF_GPL3PF, F::Parameter, three_phase, 3, false, false, 20, 2},
      {"pLLE_par", &LM55IF_GPLLLE, F::Parameter, liquids, 3, false, false, 20, 2},
      {"flash3_par", &LM55IF_GPL3PFKC, F::Parameter, keyed_three_phase, 3, false, false, 21, 2},
      {"pLWE_par", &LM55IF_GPLLWE, F::Parameter,
       repeat({R::T, R::P, R::Liquid, R::Fraction, R::Fraction}, R::Slot, 8), 1, false, false, 2, 1},
      {"llekc_par", &LM55IF_GPLLLEKC, F::Parameter, keyed_liquids, 3, false, false, 20, 2},
      {"pLiq_Entr_par", &LM55IF_GPLLSP, F::Parameter, {R::T, R::P, R::Liquid}, 1, false, false, 2, 1},
      {"pVap_Entr_par", &LM55IF_GPLVSP, F::Parameter, {R::T, R::P, R::Vapour}, 1, false, false, 2, 1},
      {"pWat_Entr_par", &LM55IF_GPLWSP, F::Parameter, {R::T, R::P}, 1, false, false, 2, 1},
      {"SPYKX", &LM55IF_SPYKX, F::RigorousStage,
       {R::Vapour, R::Liquid, R::Efficiency, R::Correction, R::T, R::P, R::PhaseOption}, 1, true},
      {"SPYKXD", &LM55IF_SPYKXD, F::RigorousStage,
       {R::Vapour, R::Liquid, R::Efficiency, R::Correction, R::T, R::P, R::PhaseOption}, 1, true, true},
      {"SPYKXW", &LM55IF_SPYKXW, F::RigorousStage, {R::Vapour, R::Liquid, R::Efficiency, R::T, R::P}, 1, true,
       false, 0, 1},
      {"SPYKX_MURPHREE", &LM55IF_SPYKX_MURPHREE, F::RigorousStage,
       {R::Vapour, R::Liquid, R::Efficiency, R::Correction, R::Entering, R::T, R::P, R::PhaseOption}, 1, true},
      {"SPYKX_MURPHREED", &LM55IF_SPYKX_MURPHREED, F::RigorousStage,
       {R::Vapour, R::Liquid, R::Efficiency, R::Correction, R::Entering, R::T, R::P, R::PhaseOption}, 1, true,
       true},
      {"SPYKX_MURPHREEW", &LM55IF_SPYKX_MURPHREEW, F::RigorousStage,
       {R::Vapour, R::Liquid, R::Efficiency, R::Entering, R::T, R::P}, 1, true, false, 0, 1},
      {"SPYKXL", &LM55IF_SPYKXL, F::LocalStage,
       {R::StageY, R::StageX, R::StageE, R::Correction, R::T, R::P, R::ComponentId, R::Dataset, R::Phase}, 1,
       false, true},
      {"SPYKX_MURPHREEL", &LM55IF_SPYKX_MURPHREEL, F::LocalStage,
       {R::StageY, R::StageX, R::StageE, R::Correction, R::StageYin, R::T, R::P, R::ComponentId, R::Dataset,
        R::Phase},
       1, false, true},
      {"SPPHASEF", &LM55IF_SPPHASEF, F::PhaseFraction, {R::A, R::B}, 1, false, true, 7},
  };
  if (p.size() != kEntryCount) finding("fuzzer", "the procedure table does not list every entry point");
  return p;
}

const std::vector<Procedure>& table() {
  static const std::vector<Procedure> p = procedures();
  return p;
}

// ---- State of one script -------------------------------------------------------------------

struct Returned {
  double number;
  int context;
};

using InstanceKey = std::pair<int, int>;  // procedure index, instance

struct Script {
  std::vector<Returned> datasets;  // numbers the parameter procedures returned, latest last
  std::map<InstanceKey, HostBuffer<double>> states;
  std::map<InstanceKey, std::array<double, 3>> kept_outputs;  // the host keeps its outputs
  std::map<InstanceKey, double> owned;  // the data set each instance's precall made since the last release
  std::vector<int64_t> blocks;     // shared-store blocks reserved by the script
};

// Every data set's members (presence, extents, elements), by number.
using StoreDigest = std::map<int64_t, std::vector<double>>;

StoreDigest store_digest() {
  StoreDigest digest;
  const datasets::StoreState& st = datasets::store();
  for (int64_t k = st.released + 1; k <= st.released + st.count; ++k) {
    const datasets::Record* set = datasets::record(k);
    std::vector<double>& d = digest[k];
    for (const datasets::Array& a : set->members) {
      d.push_back(a.rank());
      if (!a.present()) continue;
      for (int dim = 1; dim <= 3; ++dim) d.push_back(static_cast<double>(a.extent(dim)));
      d.insert(d.end(), a.data(), a.data() + a.size());
    }
  }
  return digest;
}

bool same_words(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The data sets other than `except` (0: none) are as they were; those in `before` are all still there.
bool others_unchanged(const StoreDigest& before, const StoreDigest& after, int64_t except) {
  for (const auto& [k, d] : before) {
    if (k == except) continue;
    const auto found = after.find(k);
    if (found == after.end() || !same_words(found->second, d)) return false;
  }
  return true;
}

// The words of every state vector but one instance's.
std::vector<double> other_states(Script& s, const InstanceKey& except) {
  std::vector<double> words;
  for (auto& [key, state] : s.states)
    if (key != except) words.insert(words.end(), state.data(), state.data() + state.size());
  return words;
}

Script* current_script = nullptr;

// ---- Calls back into the module -------------------------------------------------------------

// Armed by a kCallback control: while an entry-point call of the script is in progress, the
// options handler or the sink (from) makes `left` nested calls of kind `what`, after letting
// `skip` callbacks pass. Every nested call must be refused and change nothing.
struct Reentry {
  bool armed = false;
  uint8_t from = kFromOptions;
  uint8_t what = kNestedRelease;
  int skip = 0;
  int left = 0;
  bool in_entry = false;  // an entry-point call of the script is in progress
  bool nesting = false;   // a nested call is in progress
};
Reentry reentry;

constexpr const char* kOverlapText = "-F-Another call of the module is in progress";

// One packed call of an entry point with contiguous inputs and outputs (one word each).
int64_t nested_packed_call(LM55IF_Procedure* entry, std::vector<double> in, int64_t phase, bool with_state) {
  std::vector<int64_t> in_offsets, out_offsets = {1}, sizes = {0};
  for (std::size_t k = 0; k < in.size(); ++k) in_offsets.push_back(static_cast<int64_t>(k) + 1);
  std::vector<double> out = {kUnwritten}, state(8, 0.0), derivs(in.size(), kUnwritten);
  const std::vector<double> state_before = state;
  int64_t status = LP_STATUS_OK, record = context_records[1], reserved = 0, ld = 1;
  entry(in.data(), sizes.data(), out.data(), sizes.data(), in_offsets.data(), out_offsets.data(), &status, &record,
        with_state ? state.data() : nullptr, &reserved, derivs.data(), &ld, &reserved, &phase);
  if (out[0] != kUnwritten || !same_words(state, state_before) ||
      std::any_of(derivs.begin(), derivs.end(), [](double d) { return d != kUnwritten; }))
    finding("nested call", "a refused nested call wrote an output, its state or derivatives");
  return status;
}

// Makes one nested call and checks that it was refused, with its message, changing nothing.
void nested_call(uint8_t what) {
  const StoreDigest before = store_digest();
  const HostLinkState& link = host_link();
  const MessageSink* sink_before = link.sink;
  const ZRVOptionsHandler* options_before = link.options;
  const ZRVOptionsHandler* fallback_before = link.proxy.fallback;
  const int64_t switch_before = option_state().builtin_answers;
  const double latest = current_script->datasets.empty() ? 1.0 : current_script->datasets.back().number;
  int expected_messages = 1;
  bool refused = true;
  const int messages_before = sink.messages;
  switch (what) {
    case kNestedRelease:
      refused = nested_packed_call(&LM55IF_GPLWPR, {60.0, 3.0}, LP_ICALL_RELEASE, true) == LP_STATUS_FAILED;
      break;
    case kNestedPrecalls:
      expected_messages = 300;
      for (int k = 0; k < 300; ++k) refused = nested_packed_call(&LM55IF_GPLWPR, {60.0, 3.0}, LP_ICALL_PRECALL, true) == LP_STATUS_FAILED && refused;
      break;
    case kNestedEvaluation:
      refused = nested_packed_call(&LM55IF_GPPWDX, {60.0, latest}, LP_MODE_VALUES_AND_DERIVATIVES, false) == LP_STATUS_FAILED;
      break;
    case kNestedHandshake: {
      const DLLInitializationData record{3, &sink, &fallback_options, nullptr};
      refused = WXInitialize(&record) == 0;
      break;
    }
    case kNestedWorkBlock: {
      const int64_t n = 3, icall = LP_ICALL_RELEASE;
      int64_t base = -5, o[22];
      std::fill(std::begin(o), std::end(o), int64_t{-5});
      GPLAWS(&n, &base, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10], &o[11], &o[12],
             &o[13], &o[14], &o[15], &o[16], &o[17], &o[18], &o[19], &o[20], &o[21], &icall);
      refused = base == -5 && std::all_of(std::begin(o), std::end(o), [](int64_t v) { return v == -5; });
      break;
    }
    case kNestedConversion: {
      const double bar = 1.0;
      const int32_t direction = 1, unit_set = 1;
      refused = GPPRES(&bar, &direction, &unit_set) == 0.0;
      break;
    }
    case kNestedSwitch: {
      const int64_t on = switch_before == 0 ? 1 : 0;
      GPLSETAH(&on);
      break;
    }
    default:
      RegisterDummyOptionsHandler(&fallback_options);
      break;
  }
  if (!refused) finding("nested call", "a call made while another was in progress was not refused");
  if (sink.messages - messages_before != expected_messages || sink.last_line.find(kOverlapText) == std::string::npos)
    finding("nested call", "a refused nested call did not say that another call is in progress");
  if (store_digest() != before) finding("nested call", "a refused nested call changed a data set");
  if (link.sink != sink_before || link.options != options_before || link.proxy.fallback != fallback_before ||
      option_state().builtin_answers != switch_before)
    finding("nested call", "a refused nested call changed the handshake or the option switch");
}

void call_back_in(uint8_t from) {
  Reentry& r = reentry;
  if (!r.armed || !r.in_entry || r.nesting || r.from != from || r.left <= 0) return;
  if (r.skip > 0) {
    --r.skip;
    return;
  }
  --r.left;
  r.nesting = true;
  nested_call(r.what);
  r.nesting = false;
}

void arm_callback(ByteReader& r) {
  reentry.armed = true;
  reentry.from = r.byte() % 2;
  reentry.what = r.byte() % kNestedCount;
  reentry.skip = r.byte() % 16;
  reentry.left = 1 + r.byte() % 4;
}

// ---- Values chosen by the script -----------------------------------------------------------

// Byte m in 1..15 picks kSpecialReals[m - 1] (entry_point_script.h names the ones seeds use).
const double kSpecialReals[] = {kNaN, kInf, -kInf, 0.0, -1.0, 1e300, -1e300, -400.0, -273.15, 5e-324, 1e-300,
                                1e6, 2.5, -0.0, 1.0};
constexpr int kSpecialCount = static_cast<int>(sizeof kSpecialReals / sizeof kSpecialReals[0]);

double real_value(ByteReader& r, double nominal) {
  const uint8_t m = r.byte();
  if (m == 0) return nominal;
  if (m <= kSpecialCount) return kSpecialReals[m - 1];
  if (m == kSpecialCount + 1) return r.raw<double>();
  if (m < 128) return nominal * (m / 64.0);
  return nominal + (m - 192);
}

int64_t integer_value(ByteReader& r, int64_t nominal) {
  static const int64_t special[] = {0, 1, 2, 3, -1, kMinInt, kMaxInt};
  const uint8_t m = r.byte();
  if (m == 0) return nominal;
  if (m <= 7) return special[m - 1];
  if (m == 8) return r.raw<int64_t>();
  return m - 9;
}

// The declared length of a vector whose nominal length is n.
int64_t declared_size(ByteReader& r, int64_t n) {
  const int64_t choices[] = {n, n - 1, n + 1, 0, -1, kMinInt, 1, 2 * n, kMostSlots, -kMostSlots};
  const uint8_t m = r.byte();
  return m < std::size(choices) ? choices[m] : n;
}

std::vector<double> vector_values(ByteReader& r, const std::vector<double>& nominal, int64_t slots) {
  std::vector<double> v(static_cast<std::size_t>(slots));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = i < nominal.size() ? nominal[i] : 0.1;
  const uint8_t m = r.byte();
  if (v.empty()) return v;
  const std::size_t at = r.byte() % v.size();
  switch (m) {
    case 0: break;
    case 1: std::fill(v.begin(), v.end(), 0.0); break;
    case 2: v[at] = real_value(r, v[at]); break;
    case 3:
      for (double& e : v) e = real_value(r, e);
      break;
    case 4: {
      const double scale = real_value(r, 1.0);
      for (double& e : v) e *= scale;
      break;
    }
    case 5:
      std::fill(v.begin(), v.end(), 0.0);
      v[at] = 1.0;
      break;
    case 6: v[at] = -v[at]; break;
    default: break;
  }
  return v;
}

const char* const kTexts[] = {"Vapor-Liquid-Liquid", "Density", "Key components", "WATER", "METHANE",
                              "%s%d%n%g%p", "NOT-A-COMPONENT", "vapor-liquid-liquid", "Vapor-Liquid-Liquid, more",
                              "BUTANOL", "HEXANE", "Densit"};

// A 40-character field: nominal, blank, another known text, or raw bytes.
std::string text_value(ByteReader& r, const char* nominal) {
  std::string t;
  switch (r.byte()) {
    case 0: t = nominal; break;
    case 1: break;
    case 2: t = kTexts[r.byte() % std::size(kTexts)]; break;
    case 3:
      for (int k = 0; k < 40; ++k) t.push_back(static_cast<char>(r.byte()));
      break;
    default: t = nominal; break;
  }
  t.resize(40, ' ');
  return t;
}

double dataset_value(ByteReader& r, const Script& s, int* context) {
  const double latest = s.datasets.empty() ? 1.0 : s.datasets.back().number;
  const uint8_t m = r.byte();
  if (m >= 1 && m <= 7 && !s.datasets.empty()) {
    const Returned& d = s.datasets[s.datasets.size() - 1 - std::min<std::size_t>(m, s.datasets.size() - 1)];
    *context = d.context;
    return d.number;
  }
  if (!s.datasets.empty()) *context = s.datasets.back().context;
  const double special[] = {0.0, kNaN, 2.5, -latest, static_cast<double>(s.datasets.size() + 1), 1e300, 0.4, kInf};
  if (m >= 8 && m < 8 + std::size(special)) return special[m - 8];
  return latest;
}

// ---- One packed call -----------------------------------------------------------------------

// The input vector as it is being laid out: each input followed by a gap word.
struct InputLayout {
  std::vector<double> words;
  std::vector<std::size_t> gaps;
  std::vector<int64_t> offsets, sizes;
  int64_t columns = 0;  // derivative columns: one per scalar input element

  void begin() { offsets.push_back(static_cast<int64_t>(words.size()) + 1); }
  void end() {
    gaps.push_back(words.size());
    words.push_back(0.0);
  }
  void real(double v) {
    begin();
    words.push_back(v);
    end();
    ++columns;
  }
  void vector(int64_t declared, const std::vector<double>& v) {
    begin();
    words.insert(words.end(), v.begin(), v.end());
    end();
    sizes.push_back(declared);
    columns += std::max<int64_t>(declared, 0);
  }
  void integer(int64_t v) {
    begin();
    words.push_back(0.0);
    std::memcpy(&words.back(), &v, sizeof v);
    end();
    ++columns;
  }
  void texts(const std::string& fields, int64_t text_columns) {
    begin();
    const std::size_t at = words.size();
    words.resize(at + fields.size() / 8, 0.0);
    if (!fields.empty()) std::memcpy(&words[at], fields.data(), fields.size());
    end();
    columns += text_columns;
  }
};

int64_t call_phase(const Procedure& p, uint8_t b) {
  if (p.family == Family::Parameter) {
    const int64_t icall[] = {0, 1, 2, 3, 99, -1, kMinInt};
    return b < std::size(icall) ? icall[b] : b;
  }
  const int64_t mode[] = {4, 0, 3, 1, 2, -1, 5};
  return b < std::size(mode) ? mode[b] : b;
}

bool computes_values(int64_t mode) { return mode == LP_MODE_VALUES || mode == LP_MODE_VALUES_AND_DERIVATIVES; }
bool computes_derivatives(int64_t mode) {
  return mode == LP_MODE_DERIVATIVES || mode == LP_MODE_VALUES_AND_DERIVATIVES;
}
bool takes_mode(const Procedure& p) {
  return p.family == Family::Evaluation || p.family == Family::LocalStage || p.family == Family::PhaseFraction ||
         p.derivatives;
}

void call_entry(Script& s, int index, ByteReader& r) {
  const Procedure& p = table()[static_cast<std::size_t>(index)];
  uint8_t header[kHeaderBytes];
  for (uint8_t& b : header) b = r.byte();

  // The data set is chosen first: an evaluation takes its nominal values from the data set's context.
  int context = p.context;
  ByteReader dataset_bytes(&header[kDatasetByte], 1);
  const double dataset = dataset_value(dataset_bytes, s, &context);
  if (p.family == Family::Parameter) context = p.context;
  const uint8_t c = header[kContextByte];
  if (c >= 1 && c <= kContextCount) context = c - 1;
  int64_t record = context_records[context];
  if (c == 4) record = 0;
  if (c == 5) record = 987654321;
  const ContextDefinition& def = kContexts[context];
  const int64_t n = static_cast<int64_t>(def.ids.size());
  const bool local_stage = p.family == Family::LocalStage;

  InputLayout in;
  for (Role role : p.inputs) {
    switch (role) {
      case Role::T: in.real(real_value(r, def.T)); break;
      case Role::P: in.real(real_value(r, def.P)); break;
      case Role::Fraction: in.real(real_value(r, 0.4)); break;
      case Role::Slot: in.real(real_value(r, -1.0)); break;
      case Role::Correction: in.real(real_value(r, 0.0)); break;
      case Role::StageY: in.real(real_value(r, def.vapour[0])); break;
      case Role::StageX: in.real(real_value(r, def.liquid[0])); break;
      case Role::StageE: in.real(real_value(r, 1.0)); break;
      case Role::StageYin: in.real(real_value(r, def.vapour[0])); break;
      case Role::A: in.real(real_value(r, 0.5)); break;
      case Role::B: in.real(real_value(r, 2.0)); break;
      case Role::Dataset: in.real(real_value(r, dataset)); break;
      case Role::Switch: in.integer(integer_value(r, 0)); break;
      case Role::Phase: in.integer(integer_value(r, 1)); break;
      case Role::Crit: in.texts(text_value(r, "Density"), 0); break;
      case Role::PhaseOption: in.texts(text_value(r, ""), local_stage ? 1 : 0); break;
      case Role::ComponentId: in.texts(text_value(r, def.component_id), local_stage ? 1 : 0); break;
      case Role::Keys: {
        const uint8_t m = r.byte();
        const int64_t choices[] = {1, 0, 2, -1, n + 1, kMinInt, 8};
        const int64_t keys = m < std::size(choices) ? choices[m] : 1;
        std::string fields;
        for (int64_t k = 0; k < std::clamp<int64_t>(keys, 0, kMostSlots); ++k) fields += text_value(r, def.key);
        in.texts(fields, 0);
        in.sizes.push_back(keys);
        break;
      }
      default: {
        const std::vector<double>& nominal = role == Role::Liquid    ? def.liquid
                                             : role == Role::Liquid2 ? def.liquid2
                                             : role == Role::Vapour || role == Role::Entering
                                                 ? def.vapour
                                                 : std::vector<double>(static_cast<std::size_t>(n),
                                                                       role == Role::Efficiency ? 1.0 : -1.0);
        const int64_t declared = declared_size(r, n);
        in.vector(declared, vector_values(r, nominal, std::clamp<int64_t>(declared, 0, kMostSlots)));
        break;
      }
    }
  }

  HostBuffer<double> inputs(in.words.size());
  std::memcpy(inputs.data(), in.words.data(), in.words.size() * sizeof(double));
  for (std::size_t g : in.gaps) inputs.gap(g);
  HostBuffer<int64_t> input_sizes(in.sizes.size());
  std::copy(in.sizes.begin(), in.sizes.end(), input_sizes.data());
  HostBuffer<int64_t> input_offsets(in.offsets.size());
  std::copy(in.offsets.begin(), in.offsets.end(), input_offsets.data());

  // Outputs, each followed by a gap; the vector output's length is the declared one.
  const int64_t output_choices[] = {n, n - 1, n + 1, 0, -1, kMostSlots, kMinInt};
  const int64_t declared_rows = header[kOutputSizeByte] < std::size(output_choices)
                                    ? output_choices[header[kOutputSizeByte]]
                                    : n;
  const int64_t rows = p.vector_output ? std::clamp<int64_t>(declared_rows, 0, kMostSlots) : 1;
  std::vector<int64_t> output_offsets;
  std::vector<std::size_t> output_gaps;
  std::size_t output_words = 0;
  for (int k = 0; k < p.outputs; ++k) {
    output_offsets.push_back(static_cast<int64_t>(output_words) + 1);
    output_words += static_cast<std::size_t>(k == 0 ? rows : 1);
    output_gaps.push_back(output_words++);
  }
  HostBuffer<double> outputs(output_words, kGuardWords);
  const InstanceKey instance_key = std::make_pair(index, header[kInstanceByte] % kInstances);
  std::array<double, 3>& kept = s.kept_outputs.try_emplace(instance_key, std::array<double, 3>{}).first->second;
  for (std::size_t k = 0; k < output_words; ++k) outputs[k] = kUnwritten;
  if (p.family == Family::Parameter)
    for (int k = 0; k < p.outputs; ++k) outputs[static_cast<std::size_t>(output_offsets[k] - 1)] = kept[k];
  for (std::size_t g : output_gaps) outputs.gap(g);
  HostBuffer<int64_t> output_sizes(p.vector_output ? 1 : 0);
  if (p.vector_output) output_sizes[0] = declared_rows;
  HostBuffer<int64_t> output_offset_list(output_offsets.size());
  std::copy(output_offsets.begin(), output_offsets.end(), output_offset_list.data());

  // The procedure's state vector: the host keeps one per instance for the whole script.
  double* state = nullptr;
  if (p.state_words > 0 && header[kInstanceByte] < 0xF0) {
    auto found = s.states.find(instance_key);
    if (found == s.states.end())
      found = s.states.emplace(instance_key, HostBuffer<double>(static_cast<std::size_t>(p.state_words), kGuardWords))
                  .first;
    state = found->second.data();
  }

  // Derivative array: columns by the declared inputs, the leading dimension as chosen.
  const int64_t ld_choices[] = {rows, rows + 3, rows - 1, 0, -1, rows};
  const uint8_t ld_byte = header[kLeadingDimByte];
  const int64_t ld = ld_byte < std::size(ld_choices) ? ld_choices[ld_byte] : rows;
  const bool no_array = ld_byte == 5;
  const std::size_t derivative_words =
      p.derivatives && !no_array ? static_cast<std::size_t>(std::max<int64_t>(ld, 0) * in.columns) : 0;
  HostBuffer<double> derivs(derivative_words, p.derivatives ? kGuardWords : 0);
  for (std::size_t k = 0; k < derivative_words; ++k) derivs[k] = kUnwritten;

  const int64_t status_choices[] = {0, 3, -1, 99, 1, 2};
  const int64_t host_status = status_choices[header[kStatusByte] % std::size(status_choices)];
  int64_t status = host_status;
  const int64_t phase = call_phase(p, header[kPhaseByte]);
  const int64_t reserved10 = 0, reserved13 = 0;

  // What the host had in its outputs (gaps left out: they are fenced) and derivative array.
  auto snapshot = [](HostBuffer<double>& b, std::size_t words, const std::vector<std::size_t>& skip) {
    std::vector<double> v(words, 0.0);
    for (std::size_t k = 0; k < words; ++k)
      if (std::find(skip.begin(), skip.end(), k) == skip.end()) v[k] = b[k];
    return v;
  };
  const std::vector<double> outputs_before = snapshot(outputs, output_words, output_gaps);
  const std::vector<double> derivs_before = snapshot(derivs, derivative_words, {});
  const int messages_before = sink.messages, lines_before = platform_lines;
  const StoreDigest store_before = store_digest();
  const std::vector<double> others_before = other_states(s, instance_key);

  current_script = &s;
  reentry.in_entry = true;
  p.entry(inputs.data(), input_sizes.data(), outputs.data(), output_sizes.data(), input_offsets.data(),
          output_offset_list.data(), &status, &record, state, &reserved10, no_array ? nullptr : derivs.data(), &ld,
          &reserved13, &phase);
  reentry.in_entry = false;

  const bool told = sink.messages > messages_before || platform_lines > lines_before;
  if (trace)
    std::fprintf(stderr, "%s context %d phase %lld: status %lld -> %lld, %d messages, %d platform lines\n", p.name,
                 context, static_cast<long long>(phase), static_cast<long long>(host_status),
                 static_cast<long long>(status), sink.messages - messages_before, platform_lines - lines_before);
  if (!inputs.intact()) finding(p.name, "a gap in the input vector changed");
  if (!outputs.intact()) finding(p.name, "a gap or guard of the output vector changed");
  if (!derivs.intact()) finding(p.name, "a guard of the derivative array changed");
  if (state && !s.states.at(instance_key).intact()) finding(p.name, "a guard of the state vector changed");
  for (int64_t k = 0; k < static_cast<int64_t>(derivative_words); ++k)
    if (k % std::max<int64_t>(ld, 1) >= rows && derivs[static_cast<std::size_t>(k)] != kUnwritten)
      finding(p.name, "a derivative row beyond the declared rows was written");

  const bool documented = status == LP_STATUS_OK || status == LP_STATUS_WARNING || status == LP_STATUS_FAILED ||
                          ((p.family != Family::Parameter || p.keeps_host_status) && status == host_status);
  if (!documented) finding(p.name, "the status is not a documented value");
  if (status == LP_STATUS_FAILED && host_status != LP_STATUS_FAILED && !told)
    finding(p.name, "status 4 without a message");
  const bool host_status_kept = (p.family != Family::Parameter || p.keeps_host_status) && status == host_status;
  if (status == LP_STATUS_WARNING && !host_status_kept && !told) finding(p.name, "status 2 without a message");
  if (!same_words(other_states(s, instance_key), others_before))
    finding(p.name, "a call changed the state vector of another instance");
  const StoreDigest store_after = store_digest();

  if (p.family != Family::Parameter) {
    if (store_after != store_before) finding(p.name, "an evaluation or stage call changed a data set");
    auto same = [](const std::vector<double>& now, const std::vector<double>& before) {
      return now.empty() || std::memcmp(now.data(), before.data(), now.size() * sizeof(double)) == 0;
    };
    const bool values_same = same(snapshot(outputs, output_words, output_gaps), outputs_before);
    const bool derivs_same = same(snapshot(derivs, derivative_words, {}), derivs_before);
    const bool refused = status == LP_STATUS_FAILED && host_status != LP_STATUS_FAILED;
    if (refused && !values_same) finding(p.name, "a refused call changed its outputs");
    if (refused && !derivs_same) finding(p.name, "a refused call changed the derivative array");
    if (takes_mode(p) && !computes_values(phase) && !values_same) finding(p.name, "values written in a mode without values");
    if (takes_mode(p) && !computes_derivatives(phase) && !derivs_same)
      finding(p.name, "derivatives written in a mode without derivatives");
    return;
  }
  if (status == LP_STATUS_FAILED && !(p.keeps_host_status && host_status == LP_STATUS_FAILED)) {
    if (!same_words(snapshot(outputs, output_words, output_gaps), outputs_before))
      finding(p.name, "a refused call changed its outputs");
    // A precall may leave a data set made before it was refused; the host never learns its number.
    if (!others_unchanged(store_before, store_after, 0) || (phase != LP_ICALL_PRECALL && store_after.size() != store_before.size()))
      finding(p.name, "a refused call changed a data set");
    return;
  }
  if (status == LP_STATUS_FAILED) return;
  for (int k = 0; k < p.outputs; ++k) kept[k] = outputs[static_cast<std::size_t>(output_offsets[k] - 1)];
  const double number = kept[0];
  if ((status == LP_STATUS_OK || status == LP_STATUS_WARNING) && phase != LP_ICALL_RELEASE &&
      !(std::isfinite(number) && std::fabs(number) >= 0.5))
    finding(p.name, "a call that succeeded returned no data-set number");
  const auto own = static_cast<int64_t>(std::fabs(number) + 0.5);
  if (phase == LP_ICALL_RELEASE) {
    if (!store_after.empty()) finding(p.name, "a release left data sets behind");
    s.owned.clear();
  } else if (phase == LP_ICALL_PRECALL) {
    if (store_before.count(own) || !store_after.count(own) || !others_unchanged(store_before, store_after, 0))
      finding(p.name, "a precall did not add the one data set whose number it returned");
    s.owned[instance_key] = static_cast<double>(own);
  } else {
    const auto found = s.owned.find(instance_key);
    if (found == s.owned.end() || found->second != static_cast<double>(own))
      finding(p.name, "a normal call succeeded on a data set its instance's precall did not make since the last release");
    if (!others_unchanged(store_before, store_after, own) || store_after.size() != store_before.size())
      finding(p.name, "a normal call changed a data set other than its own");
  }
  if (phase != LP_ICALL_RELEASE && std::isfinite(number) && std::fabs(number) >= 0.5)
    s.datasets.push_back({std::fabs(number), context});
}

// ---- Controls ------------------------------------------------------------------------------

void handshake(ZRVOptionsHandler* handler) {
  const DLLInitializationData record{3, &sink, handler, nullptr};
  if (WXInitialize(&record) != 1) finding("WXInitialize", "a version-3 record was refused");
}

void builtin_answers(ByteReader& r) {
  const uint8_t m = r.byte();
  const int64_t value = m == 3 ? r.raw<int64_t>() : m == 2 ? -1 : m;
  GPLSETAH(&value);
}

void option_answer(ByteReader& r) {
  static const int32_t codes[] = {LP_OPTION_PROCEDURE_TEARING,
                                  LP_OPTION_TEAR_UPDATE,
                                  LP_OPTION_INTEGRATION_METHOD,
                                  LP_OPTION_INTEGRATOR_VARIANT,
                                  LP_OPTION_TIME,
                                  LP_OPTION_RELATIVE_TOLERANCE_INITIAL,
                                  LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL,
                                  LP_OPTION_SOLUTION_MODE,
                                  LP_OPTION_ABSOLUTE_TOLERANCE,
                                  LP_OPTION_RELATIVE_TOLERANCE,
                                  32,
                                  99};
  const uint8_t which = r.byte();
  switch (which) {
    case 0xFF: handshake(nullptr); return;  // no options handler at all
    case 0xFE:                              // the handler only as the fallback behind none
      handshake(nullptr);
      RegisterDummyOptionsHandler(&options);
      return;
    case 0xFD: RegisterDummyOptionsHandler(&fallback_options); return;  // a fallback behind the host's
    case 0xFC: handshake(&options); return;
    default: break;
  }
  ScriptedOptions::Answer& a = options.answers[codes[which % std::size(codes)]];
  switch (r.byte()) {
    case 1: a.answered = false; break;
    case 2: a.integer = static_cast<int8_t>(r.byte()); break;
    case 3: a.real = real_value(r, a.real); break;
    case 4:
      a.has_text = true;
      a.text.clear();
      while (!r.done() && a.text.size() < 63) a.text.push_back(static_cast<char>(r.byte() | 1));
      break;
    case 5: a.status = static_cast<int8_t>(r.byte()); break;
    default: break;
  }
}

void print_level(ByteReader& r) {
  const uint8_t m = r.byte();
  TK_PRINT_LEVEL = m >= 0xF0 ? static_cast<int8_t>(m) : m % 4;
  HS_GLOBAL[7] = r.byte() % 2;
}

void store(Script& s, ByteReader& r) {
  switch (r.byte() % 6) {
    case 0: tp_store_compact(); break;
    case 1: {
      if (s.blocks.size() >= 8) break;
      const int64_t count = r.byte() * 64 + r.byte();
      int64_t handle = 0, offset = 0;
      if (HS_AllocReal(&count, &handle, &offset) == HS_OK) s.blocks.push_back(handle);
      break;
    }
    case 2:
      if (!s.blocks.empty()) {
        HS_Release(&s.blocks.front());
        s.blocks.erase(s.blocks.begin());
      }
      break;
    case 3:
    case 4: allocation_faults().fail_after = r.byte() % 16; break;
    case 5: {
      const int64_t n = static_cast<int8_t>(r.byte());
      const int64_t icalls[] = {99, 1, 2, 0};
      const int64_t icall = icalls[r.byte() % 4];
      int64_t base = 0, o[22] = {};
      GPLAWS(&n, &base, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10], &o[11], &o[12],
             &o[13], &o[14], &o[15], &o[16], &o[17], &o[18], &o[19], &o[20], &o[21], &icall);
      break;
    }
  }
}

// A freshly loaded module and platform, the handshake and the three contexts.
void start() {
  reset_hostlink();
  datasets::reset_store();
  reentry = Reentry{};
  reset_allocation_faults();
  rigorous::reset_bridge();
  params::reset_work_block();
  tp_platform_reset();
  tp_set_print_sink(&count_platform_line, nullptr);
  TK_PRINT_LEVEL = 0;
  options.defaults();
  fallback_options.defaults();
  handshake(&options);
  for (int k = 0; k < kContextCount; ++k) {
    const ContextDefinition& d = kContexts[k];
    const TpContextSpec spec{d.ids.data(), static_cast<int64_t>(d.ids.size()), d.method, d.free_water, nullptr};
    char text[256] = "";
    if (tp_context_open(&spec, &context_records[k], text, sizeof text) != TP_OK) finding("fuzzer", text);
  }
}

}  // namespace
}  // namespace lp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lp::fuzz;
  start();
  Script script;
  ByteReader records(data, size);
  for (int k = 0; k < kMostRecords && !records.done(); ++k) {
    const uint8_t operation = records.byte() % kOperationCount;
    const std::size_t length = std::min<std::size_t>(records.byte(), records.left());
    std::vector<uint8_t> payload(length);
    for (uint8_t& b : payload) b = records.byte();
    ByteReader r(payload.data(), payload.size());
    if (operation < kEntryCount) call_entry(script, operation, r);
    else if (operation == kBuiltinAnswers) builtin_answers(r);
    else if (operation == kOptionAnswer) option_answer(r);
    else if (operation == kPrintLevel) print_level(r);
    else if (operation == kCallback) arm_callback(r);
    else store(script, r);
  }
  for (int64_t handle : script.blocks) HS_Release(&handle);
  return 0;
}
