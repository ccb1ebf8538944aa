// The parameter procedures driven as a careless host would drive them: what the host passes that
// no procedure can work with is refused with a message and status 4, before anything is read or
// written that the host did not declare, and nothing stored is lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostlink/messages.h"
#include "params/data_set_snapshot.h"
#include "params/exact_call.h"
#include "params/liquid_liquid_call.h"
#include "params/parameter_procedures.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

// Each test takes a complete ExactCall, spoils it, makes the call and compares what it left behind
// with copies taken just before. The first test drops the state vector from every entry of
// kParameterProcedures, in both call modes, while the store is still empty. The second fits two
// data sets, records their snapshots and the results of evaluations(), then runs a table of
// BadInput rows against them. The rows share those two data sets, so the checks after one row also
// establish the starting point of the next. The fits must run in their given order, because
// data-set numbers 1 and 2 are written into the helpers and rows.
const std::vector<std::string> kSystem = {"HEXANE", "WATER", "BENZENE"};
const std::vector<double> kFeed = {0.3, 0.4, 0.3};

// LiquidsTest: a fresh work block for flash3_par and llekc_par in each test.
class HostBoundaryTest : public LiquidsTest {};

// No procedure state vector: every parameter procedure refuses the call before it reads or
// writes the vector, and creates no data set.
TEST_F(HostBoundaryTest, NullStateVectorIsRefusedByEveryParameterProcedure) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const ParameterProcedure& p : kParameterProcedures)
    for (const int64_t icall : {LP_ICALL_PRECALL, LP_ICALL_NORMAL}) {
      SCOPED_TRACE(std::string(p.name) + " ICALL " + std::to_string(icall));
      // The count of 1 expected below must cover this call alone, so messages of the previous
      // procedure and call mode are dropped first.
      sink.messages.clear();
      ExactCall call = exact_parameter_call(p, c.record, 40.0, 3.0, kFeed);
      call.no_state = true;
      call.icall = icall;
      const std::vector<double> inputs = call.in, outputs = call.out;
      EXPECT_EQ(call.call(), 4);
      EXPECT_EQ(printed(std::string(p.name) + "-F-No procedure state vector passed by the host", lp::kSeverityError), 1);
      // The store is not reset inside the loops, so a data set left by one procedure would also
      // fail the iterations after it.
      EXPECT_EQ(datasets::store().count, 0);
      EXPECT_EQ(call.in, inputs);
      EXPECT_EQ(call.out, outputs);
    }
}

// ---- A table of bad inputs through the entry points -------------------------------------------

const std::vector<std::string> kLight = {"PROPANE", "METHANE", "N-BUTANE", "ETHANE"};
// Mole fractions in the component order of kLight, each vector adding up to 1. The second element
// is methane: 0.05 in the liquid and 0.55 in the vapour.
const std::vector<double> kLightX = {0.45, 0.05, 0.40, 0.10}, kLightY = {0.25, 0.55, 0.05, 0.15};
// The order here is hexane, water, propane, that of the wet context in the table test and not that
// of kSystem.
const std::vector<double> kWetX = {0.85, 0.01, 0.14}, kWetY = {0.20, 0.10, 0.70};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Finds the entry by comparing names and returns a reference into the table. An unknown name
// throws, so a misspelt row ends the test instead of running another procedure.
const ParameterProcedure& procedure(const char* name) {
  for (const ParameterProcedure& p : kParameterProcedures)
    if (std::string(p.name) == name) return p;
  throw std::invalid_argument(name);
}

// An evaluation call: real inputs, an optional composition after `before` of them, the
// data-set number, an optional integer phase index; rows outputs (a vector output when
// vector_output); derivatives for every input column; call mode 4.
ExactCall evaluation(LM55IF_Procedure* entry, const std::vector<double>& reals, std::size_t before,
                     const std::vector<double>* z, double set, const int64_t* phase, int64_t rows,
                     bool vector_output) {
  // Inputs are appended in the order the entry point expects them, since the call finds them by
  // position. A null z or phase leaves that input out altogether, which also changes the number of
  // derivative columns.
  ExactCall c;
  c.entry = entry;
  for (std::size_t k = 0; k < before; ++k) c.real(reals[k]);
  if (z) c.vector(*z);
  for (std::size_t k = before; k < reals.size(); ++k) c.real(reals[k]);
  c.real(set);
  if (phase) c.integer(*phase);
  c.output(rows, vector_output);
  // A composition counts once per element, the data-set number and the phase once each. For
  // LM55IF_GPPLEX with T, four fractions, a data set and a phase this is 1 + 4 + 1 + 1 = 7
  // columns; for a K-value call it is 2 + 0 + 1 + 1 = 4.
  const int64_t columns = static_cast<int64_t>(reals.size()) + (z ? static_cast<int64_t>(z->size()) : 0) + 1 + (phase ? 1 : 0);
  c.with_derivatives(rows, columns);
  c.icall = 4;
  return c;
}
// A named constant because evaluation() takes the phase by address, where null means that the
// procedure has no phase input.
const int64_t kPhase1 = 1;
ExactCall k_value_call(double T, double P, double set, int64_t n, int64_t phase = 1) {
  return evaluation(&LM55IF_GPP0KX, {T, P}, 2, nullptr, set, &phase, n, true);
}

// Every evaluation the two fitted data sets (1: vapour-liquid, 2: with free water) answer, values
// and derivatives one after the other.
std::vector<double> evaluations() {
  // The first six calls read data set 1 and the last four data set 2. Temperatures and pressures
  // lie off the fitted points: -15 and 11 against a fit at -20 and 12, and 65 and 3.5 against 60
  // and 3.
  std::vector<ExactCall> calls = {
      k_value_call(-15.0, 11.0, 1.0, 4),
      evaluation(&LM55IF_GPPLEX, {-15.0}, 1, &kLightX, 1.0, &kPhase1, 1, false),
      evaluation(&LM55IF_GPPVEX, {-15.0, 11.0}, 2, &kLightY, 1.0, nullptr, 1, false),
      evaluation(&LM55IF_GPPLDX, {-15.0}, 1, nullptr, 1.0, &kPhase1, 1, false),
      evaluation(&LM55IF_GPPVMX, {-15.0, 11.0}, 2, nullptr, 1.0, nullptr, 1, false),
      evaluation(&LM55IF_GPP0WX, {}, 0, &kLightX, 1.0, nullptr, 1, false),
      k_value_call(65.0, 3.5, 2.0, 3),
      evaluation(&LM55IF_GPP0KW, {65.0, 3.5}, 2, nullptr, 2.0, nullptr, 1, false),
      evaluation(&LM55IF_GPPWEX, {65.0}, 1, nullptr, 2.0, nullptr, 1, false),
      evaluation(&LM55IF_GPPWDX, {65.0}, 1, nullptr, 2.0, nullptr, 1, false),
  };
  std::vector<double> all;
  for (ExactCall& c : calls) {
    c.call();
    // A successful evaluation in mode 4 ends at status 3. This is an EXPECT because an ASSERT
    // returns without a value and cannot be used in a function that returns a vector.
    EXPECT_EQ(c.status, 3);
    all.insert(all.end(), c.out.begin(), c.out.end());
    all.insert(all.end(), c.derivs.begin(), c.derivs.end());
  }
  return all;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  // Comparing bytes lets a NaN match itself and tells 0.0 from -0.0, which == on doubles would not
  // do. The sizes are compared first so that memcmp stays within both vectors.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct BadInput {
  const char* name;
  // A function rather than a finished call, so that the loop builds the call just before using it.
  // The rows' lambdas capture locals of the test by reference and must not outlive it.
  std::function<ExactCall()> make;
  std::string text;  // the message, the module's or the platform's
};

TEST_F(HostBoundaryTest, BadInputsAreRefusedAndTheFittedDataSetsStayAsTheyWere) {
  Context light(kLight, "PENG-ROB"), wet({"HEXANE", "WATER", "PROPANE"}, "PENG-ROB", "STEAM");
  ExactCall fit2 = exact_parameter_call(procedure("pFlash2_par"), light.record, -20.0, 12.0, kLightX);
  // The helper was given only the liquid composition, so the vapour is written over input 4.
  // Offsets are 1-based, hence the -1 to reach the element in `in`.
  std::copy(kLightY.begin(), kLightY.end(), fit2.in.begin() + (fit2.in_offsets[3] - 1));
  fit2.icall = LP_ICALL_PRECALL;
  ASSERT_EQ(fit2.call(), 1);
  ExactCall fit2w = exact_parameter_call(procedure("pFlash2w_par"), wet.record, 60.0, 3.0, kWetX);
  std::copy(kWetY.begin(), kWetY.end(), fit2w.in.begin() + (fit2w.in_offsets[3] - 1));
  fit2w.icall = LP_ICALL_PRECALL;
  ASSERT_EQ(fit2w.call(), 1);
  // Every row relies on pFlash2_par having made set 1 and pFlash2w_par set 2, so the test stops
  // here if either is absent.
  ASSERT_EQ(datasets::store().count, 2);
  const std::vector<double> answers = evaluations();
  // The snapshots compare the stored sets themselves, while `answers` covers what the evaluation
  // procedures return from them.
  const DataSetSnapshot set1 = snapshot(1.0), set2 = snapshot(2.0);

  // A normal call of a parameter procedure on data set `set`, after the first call.
  auto normal = [&](const char* name, const Context& c, const std::vector<double>& z, double set) {
    ExactCall call = exact_parameter_call(procedure(name), c.record, 40.0, 3.0, z);
    // Both state entries carry the data-set number. A number that no fit created, such as 9, makes
    // a row that expects "not precalled".
    call.state[1] = call.state[16] = set;
    return call;
  };
  auto flash2 = [&] { return normal("pFlash2_par", light, kLightX, 1.0); };
  // Takes the call by value and returns the changed copy, so a row can state its single defect in
  // one expression.
  auto with = [](ExactCall c, auto&& change) {
    change(c);
    return c;
  };
  // Gives the first element of a 1-based input. The explicit reference return type is what lets a
  // row assign through it; a plain lambda would return a copy.
  auto slot = [](ExactCall& c, int input) -> double& { return c.in[static_cast<std::size_t>(c.in_offsets[input - 1] - 1)]; };
  // 2^40 = 1099511627776, which needs more than 32 bits: cut to 32 bits it would become 0. The
  // huge-length row expects the full number in its message.
  const int64_t huge = int64_t{1} << 40;

  // Most expected texts follow from the defect itself: -400 C gives -400 + 273.15 = -126.85 K in
  // the message.
  const BadInput rows[] = {
      // Evaluation procedures.
      {"pKValues, T not a number", [&] { return k_value_call(kNaN, 11.0, 1.0, 4); },
       "pKValues-F-An input value is not a finite number"},
      {"pKValues, P infinite", [&] { return k_value_call(-15.0, kInf, 1.0, 4); },
       "pKValues-F-An input value is not a finite number"},
      {"pEnth_Mol_Vap, a composition element not a number",
       [&] {
         // kLightY with only its methane fraction replaced, so the check has to reach beyond the
         // first element of the vector.
         const std::vector<double> z = {0.25, kNaN, 0.05, 0.15};
         return evaluation(&LM55IF_GPPVEX, {-15.0, 11.0}, 2, &z, 1.0, nullptr, 1, false);
       },
       "pEnth_Mol_Vap-F-An input value is not a finite number"},
      {"pKValues, data set 0", [&] { return k_value_call(-15.0, 11.0, 0.0, 4); },
       "pKValuesl-F-VLE K value data not present in data set"},
      {"pKValues, unknown data set", [&] { return k_value_call(-15.0, 11.0, 7.0, 4); },
       "pKValuesl-F-VLE K value data not present in data set"},
      {"pKValues, data set not a number", [&] { return k_value_call(-15.0, 11.0, kNaN, 4); },
       "pKValuesl-F-VLE K value data not present in data set"},
      {"pKValues, phase 2 of a two-phase set", [&] { return k_value_call(-15.0, 11.0, 1.0, 4, 2); },
       "pKValuesl-F-VLE K value data not present in data set"},
      {"pKValues, phase -1", [&] { return k_value_call(-15.0, 11.0, 1.0, 4, -1); },
       "pKValuesl-F-VLE K value data not present in data set"},
      {"pKValues, a huge output size", [&] { return with(k_value_call(-15.0, 11.0, 1.0, 4), [&](ExactCall& c) { c.out_sizes[0] = huge; }); },
       "pKValuesl-F-VLE K value data not present in data set"},
      {"pKValues, no derivative array", [&] { return with(k_value_call(-15.0, 11.0, 1.0, 4), [](ExactCall& c) { c.no_derivs = true; }); },
       "pKValues-F-derivative array missing or its leading dimension 4 below 4 rows"},
      {"pEnth_Mol_Liq, no input offsets",
       [&] {
         // The same call succeeds in evaluations(), so the missing offset list is the only reason
         // to refuse it. The message names the entry point, not the procedure.
         return with(evaluation(&LM55IF_GPPLEX, {-15.0}, 1, &kLightX, 1.0, &kPhase1, 1, false),
                     [](ExactCall& c) { c.no_input_offsets = true; });
       },
       "LM55IF_GPPLEX-F-No input or output vector, offset list, size list or status passed by the host"},
      {"pEnth_Mol_Liq, no input sizes",
       [&] {
         return with(evaluation(&LM55IF_GPPLEX, {-15.0}, 1, &kLightX, 1.0, &kPhase1, 1, false),
                     [](ExactCall& c) { c.no_input_sizes = true; });
       },
       "LM55IF_GPPLEX-F-No input or output vector, offset list, size list or status passed by the host"},
      {"pKValues, no output vector", [&] { return with(k_value_call(-15.0, 11.0, 1.0, 4), [](ExactCall& c) { c.no_outputs = true; }); },
       "LM55IF_GPP0KX-F-No input or output vector, offset list, size list or status passed by the host"},
      // Parameter procedures.
      {"pFlash2_par, x shorter than the context", [&] { return with(flash2(), [](ExactCall& c) { c.in_sizes[0] = 3; }); },
       "pFlash2_par-F-Vector length 3 does not match the property context (4 components)."},
      {"pFlash2_par, negative length", [&] { return with(flash2(), [](ExactCall& c) { c.in_sizes[1] = -1; }); },
       "pFlash2_par-F-Vector length -1 does not match the property context (4 components)."},
      {"pFlash2_par, zero length", [&] { return with(flash2(), [](ExactCall& c) { c.in_sizes[2] = 0; }); },
       "pFlash2_par-F-Vector length 0 does not match the property context (4 components)."},
      {"pFlash2_par, huge length", [&] { return with(flash2(), [&](ExactCall& c) { c.in_sizes[0] = huge; }); },
       "pFlash2_par-F-Vector length 1099511627776 does not match the property context (4 components)."},
      {"pFlash2_par, T not a number", [&] { return with(flash2(), [&](ExactCall& c) { slot(c, 1) = kNaN; }); },
       "SALPAR-F-Temperature and pressure must be finite numbers."},
      {"pFlash2_par, -400 C", [&] { return with(flash2(), [&](ExactCall& c) { slot(c, 1) = -400.0; }); },
       "SALPAR-F-Temperature -126.85 K is at or below absolute zero."},
      {"pFlash2_par, 1e300 bar", [&] { return with(flash2(), [&](ExactCall& c) { slot(c, 2) = 1e300; }); },
       "pFlash2_par-F-Fitted parameters are not finite numbers, the data set is left as it was."},
      {"pFlash2_par, no state vector", [&] { return with(flash2(), [](ExactCall& c) { c.no_state = true; }); },
       "pFlash2_par-F-No procedure state vector passed by the host"},
      {"pFlash2_par, a state naming no data set", [&] { return normal("pFlash2_par", light, kLightX, 9.0); },
       "pFlash2_par not precalled"},
      {"pFlash2_par, unknown host call record", [&] { return with(flash2(), [](ExactCall& c) { c.record = 424242; }); },
       "TK_SetupCall-F-host call record 424242 names no open property context"},
      {"pFlash2_par, no host call record", [&] { return with(flash2(), [](ExactCall& c) { c.no_record = true; }); },
       "TK_SetupCall-F-host call record 0 names no open property context"},
      {"pFlash2w_par, first call with a negative length",
       [&] {
         // State entry 0 at 999 makes this a first call, which would otherwise add a data set; the
         // count of 2 checked after the row shows that none was added.
         return with(normal("pFlash2w_par", wet, {0.0, 0.0, 0.0}, 2.0), [](ExactCall& c) {
           c.state[0] = 999.0;
           c.in_sizes[0] = -1;
         });
       },
       "pFlash2w_par-F-Vector length -1 does not match the property context (3 components)."},
      {"pFlash3_par, first call with X2 shorter than X1",
       [&] {
         // Only the second length is wrong. X1 still declares 3 elements, so checking the first
         // vector alone would let this call through.
         return with(normal("pFlash3_par", wet, kWetX, 2.0), [](ExactCall& c) {
           c.state[0] = 999.0;
           c.in_sizes[1] = 1;
         });
       },
       "pFlash3_par-F-Vector length 1 does not match the property context (3 components)."},
      // Equilibrium-stage procedures.
      {"SPYKX, vectors of 2 in a context of 3",
       [&] {
         // The vectors agree with one another and with the output size, so only a comparison with
         // the three components of the context can reveal the mismatch.
         ExactCall c;
         c.entry = &LM55IF_SPYKX;
         c.record = wet.record;
         c.vector({0.6, 0.4});
         c.vector({0.3, 0.7});
         c.vector({1.0, 1.0});
         c.real(0.0);
         c.real(60.0);
         c.real(3.0);
         c.text("");
         c.output(2);
         c.out_sizes = {2};
         return c;
       },
       "TK_KValues-F-2 liquid and 2 vapour fractions given for 3 components"},
      {"SPPHASEF, a fresh work array and a not a number",
       [&] {
         ExactCall c;
         c.entry = &LM55IF_SPPHASEF;
         c.real(kNaN);
         c.real(0.5);
         c.output(1);
         c.with_state(7);
         c.icall = LP_ICALL_PRECALL;
         return c;
       },
       "SPPHASEF-F-An input value is not a finite number"},
      {"SPPHASEF, no work array",
       [&] {
         // Both inputs are finite here, which leaves the absent work array as the only ground for
         // refusal.
         ExactCall c;
         c.entry = &LM55IF_SPPHASEF;
         c.real(0.5);
         c.real(0.5);
         c.output(1);
         c.no_state = true;
         return c;
       },
       "SPPHASEF-F-No work array passed by the host"},
  };
  for (const BadInput& row : rows) {
    SCOPED_TRACE(row.name);
    sink.messages.clear();
    // A refusal may be reported through the module's sink or as a platform line, so both are
    // emptied before the call.
    platform_lines.clear();
    ExactCall call = row.make();
    const std::vector<double> outputs = call.out, state = call.state, derivatives = call.derivs;
    EXPECT_EQ(call.call(), 4);
    int found = printed(row.text);
    // Adds 1 for each platform line containing the text. The total must be exactly 1, so a message
    // that is missing, repeated or reported by both routes fails the row.
    for (const std::string& line : platform_lines) found += line.find(row.text) != std::string::npos;
    EXPECT_EQ(found, 1) << (sink.messages.empty() ? std::string("(no message)") : sink.messages[0].text);
    EXPECT_TRUE(call.guards_intact());
    EXPECT_TRUE(same_bits(call.out, outputs));
    EXPECT_TRUE(same_bits(call.derivs, derivatives));
    EXPECT_EQ(datasets::store().count, 2);
    EXPECT_TRUE(snapshot(1.0) == set1);
    EXPECT_TRUE(snapshot(2.0) == set2);
    // Repeats the ten good evaluations after each refusal, which shows that the module still
    // answers and gives the same bits as before the first bad call.
    EXPECT_TRUE(same_bits(evaluations(), answers));
  }
}

}  // namespace
}  // namespace lp::testing::e2e
