// Solver option requests, the local-property prerequisite check and the tolerance test.
#pragma once

#include <cstdint>

namespace lp {

// Option codes the module asks the host for.
enum OptionCode : int64_t {
  kOptIntegratorVariant = 18,
  kOptProcedureTearing = 30,
  kOptTime = 31,
  kOptRelTolSteady = 33,
  kOptAbsTolSteady = 34,
  kOptSetting35 = 35,
  kOptAbsTolDynamic = 36,
  kOptIntegrationMethod = 37,
  kOptTearUpdate = 38,
  kOptRelTolDynamic = 42,
};

// Procedure-side option request; text is a field of 10 characters.
void option_request(const int64_t* code, int64_t* integer_answer, double* real_answer, char* text, int64_t* status);

// Convenience forms for module code (answers only).
int64_t option_integer(int64_t code);
double option_real(int64_t code);

// True when local properties may be used; otherwise prints why not and returns false.
bool prerequisites_ok();

// Running maximum of |fresh - stored| / (|stored|*rel + abs, at least 1e-10); NaN leaves it.
void tolerance_test(const double* stored, const double* fresh, double* running_max);

}  // namespace lp
