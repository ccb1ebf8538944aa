// Writes the seed corpus of the entry-point fuzzer into the directory given as the only
// argument: valid call sequences that reach the fits. Every parameter procedure is precalled,
// called normally twice (the second time one degree warmer, so the tolerance test has work),
// then every evaluation and data-set stage procedure runs on the data set it returned, and the
// data sets are released. Further seeds run the rigorous stage procedures on every context, the
// phase-fraction residual through collapsing values, and the controls around a few fits.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz/entry_point_script.h"

namespace {

using namespace lp::fuzz;
using Bytes = std::vector<uint8_t>;

void add(Bytes& script, uint8_t operation, std::initializer_list<uint8_t> payload = {}) {
  script.push_back(operation);
  script.push_back(static_cast<uint8_t>(payload.size()));
  script.insert(script.end(), payload);
}

// A call payload: the header bytes (context, phase), then the first input's value byte.
void call(Bytes& script, uint8_t entry, uint8_t phase = 0, uint8_t context = 0, int first_input_byte = -1) {
  if (first_input_byte < 0) {
    add(script, entry, {context, phase});
    return;
  }
  add(script, entry, {context, phase, 0, 0, 0, 0, 0, static_cast<uint8_t>(first_input_byte)});
}

const uint8_t kParameters[] = {kGPL2PF, kGPL2PW, kGPLLPR, kGPLVPR,   kGPLWPR, kGPL3PF, kGPLLLE,
                               kGPL3PFKC, kGPLLWE, kGPLLLEKC, kGPLLSP, kGPLVSP, kGPLWSP};
const uint8_t kEvaluations[] = {kGPP0KX, kGPP0KW, kGPPKLL, kGPPKLW, kGPPLEX, kGPPVEX, kGPPWEX,
                                kGPPLDX, kGPPVMX, kGPPWDX, kGPP0WX, kGPPLSX, kGPPVSX, kGPPWSX,
                                kSPYKXL, kSPYKX_MURPHREEL};
const uint8_t kRigorousStages[] = {kSPYKX, kSPYKXD, kSPYKXW, kSPYKX_MURPHREE, kSPYKX_MURPHREED, kSPYKX_MURPHREEW};

void fit_and_evaluate(Bytes& s, uint8_t parameter) {
  call(s, parameter, kPrecallPhase);
  call(s, parameter);
  call(s, parameter, 0, 0, kPlus(1));
  for (uint8_t e : kEvaluations) call(s, e);
}

bool write(const std::string& directory, const std::string& name, const Bytes& script) {
  const std::string path = directory + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(script.data(), 1, script.size(), f) == script.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-directory\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;

  for (uint8_t p : kParameters) {
    Bytes s;
    fit_and_evaluate(s, p);
    call(s, p, kReleasePhase);
    call(s, kGPP0KX);
    ok = write(dir, "fit_" + std::to_string(p), s) && ok;
  }

  // Two fits side by side, evaluated on the older one.
  Bytes pair;
  fit_and_evaluate(pair, kGPL2PF);
  fit_and_evaluate(pair, kGPLLLEKC);
  add(pair, kGPP0KX, {0, 0, 0, 0, 0, 0, 1});
  ok = write(dir, "two_fits", pair) && ok;

  Bytes stages;
  for (uint8_t context = 1; context <= 3; ++context)
    for (uint8_t e : kRigorousStages) call(stages, e, 0, context);
  // Vapour, liquid, efficiency (two bytes each), correction, T, P, then the phase option.
  add(stages, kSPYKXD, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kKnownText, 0});
  ok = write(dir, "stages", stages) && ok;

  // The phase fraction through time steps while both values collapse to zero.
  Bytes phase;
  for (int step = 0; step < 4; ++step) {
    add(phase, kOptionAnswer, {kTimeCode, kRealAnswer, kPlus(step)});
    add(phase, kSPPHASEF, {0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(step < 2 ? 0 : kZero),
                           static_cast<uint8_t>(step < 3 ? 0 : kZero)});
  }
  ok = write(dir, "phase_fraction", phase) && ok;

  // Diagnostic prints, the built-in answers, a crowded shared store and a lone liquid.
  Bytes controls;
  add(controls, kPrintLevel, {2});
  fit_and_evaluate(controls, kGPL2PF);
  add(controls, kPrintLevel, {0});
  add(controls, kBuiltinAnswers, {1});
  call(controls, kGPP0KX);
  add(controls, kStore, {1, 0, 200});
  add(controls, kStore, {5, 3, 0});
  call(controls, kGPLLLEKC, kPrecallPhase);
  // T, P, X1 and X2 (two bytes each), then FL1 = 1 and FL2 = 0.
  add(controls, kGPLLLEKC, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kOne, kZero});
  add(controls, kStore, {0});
  call(controls, kGPL3PFKC, kPrecallPhase);
  call(controls, kGPL3PFKC);
  ok = write(dir, "controls", controls) && ok;

  // The options handler and the sink call back into the module during fits and evaluations
  // (the tolerance requests of a normal call, the prerequisite check of an evaluation, prints).
  for (uint8_t from : {kFromOptions, kFromSink})
    for (uint8_t what = 0; what < kNestedCount; ++what) {
      Bytes nested;
      if (from == kFromSink) add(nested, kPrintLevel, {2});
      call(nested, kGPL2PF, kPrecallPhase);
      call(nested, kGPL3PFKC, kPrecallPhase);
      add(nested, kCallback, {from, what, 0, 3});
      call(nested, kGPL2PF, 0, 0, kPlus(1));
      call(nested, kGPL3PFKC, 0, 0, kPlus(1));
      add(nested, kCallback, {from, what, 1, 3});
      call(nested, kGPP0KX);
      call(nested, kGPLLLEKC, kPrecallPhase);
      call(nested, kGPLLLEKC, 0, 0, kPlus(1));
      ok = write(dir, "callback_" + std::to_string(from) + "_" + std::to_string(what), nested) && ok;
    }

  // A state vector kept through a release, then another instance's precall.
  Bytes stale;
  for (uint8_t p : {kGPL2PF, kGPLWPR, kGPL3PF, kGPL3PFKC, kGPLLLEKC}) {
    call(stale, p, kPrecallPhase);
    call(stale, p);
    call(stale, kGPLWPR, kReleasePhase);
    add(stale, p, {0, kPrecallPhase, 1});  // instance 1
    call(stale, p);                        // instance 0, stale
    add(stale, p, {0, 0, 1});
  }
  ok = write(dir, "stale_state", stale) && ok;

  // Fits refused for parameters that are not finite (T = 1e6 C), precall and
  // normal call, after a fit that succeeded: their outputs stay as the host had them.
  Bytes overflow;
  for (uint8_t p : kParameters) {
    call(overflow, p, kPrecallPhase);
    call(overflow, p, kPrecallPhase, 0, kMillion);
    call(overflow, p, 0, 0, kMillion);
  }
  ok = write(dir, "refused_fits", overflow) && ok;

  if (!ok) std::fprintf(stderr, "could not write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
