#include "params/two_phase.h"

#include <cmath>
#include <string>

#include "localprops/host_abi.h"
#include "procif/unit_conversions.h"
#include "rigorous/rigorous_flash.h"

namespace lp::params::two_phase {

using namespace rigorous;

bool open_call(const ProcedureInfo& procedure, const int64_t* host_call_record, int64_t nx, int64_t ny, int64_t nK,
               int64_t* status, CallPoint& at) {
  if (!setup_call(host_call_record, at.setup, status)) return false;
  return sizes_match(procedure, at.setup, {nx, ny, nK}, status);
}

void take_state(const ProcedureInfo& procedure, double T, double P, const double* x, const double* y, int64_t n,
                CallPoint& at) {
  if (print_level_at_least(2)) {
    print_inputs((std::string(procedure.name) + "/Liq").c_str(), 1, T, P, at.setup, x, n);
    print_inputs((std::string(procedure.name) + "/Vap").c_str(), 8, T, P, at.setup, y, n);
  }
  at.Pc = clamped_pressure(P);
  at.T_K = to_kelvin(T);
  at.P_Pa = to_pascal(at.Pc);
}

bool phases_in_kernel_order(const CallSetup& setup, const double* x, const double* y, int64_t n, int64_t* status) {
  return fractions_in_kernel_order(setup, x, n, 9, 1, status) && fractions_in_kernel_order(setup, y, n, 12, 4, status);
}

bool bubble_point(CallPoint& at, int64_t n, int64_t flash_specification, double* y, double* P, int64_t* status) {
  double P_bubble = 0.0;
  if (!bubble_point_vapour(at.setup, n, at.T_K, flash_specification, P_bubble, status)) return false;
  int64_t count = n;
  TK_KernelToHostOrder(&count, at.setup.component_map(), work_vector(4), y);
  if (!fractions_in_kernel_order(at.setup, y, n, 12, 4, status)) return false;
  if (std::fabs(at.Pc - kUnspecifiedPressure_bar) < kUnspecifiedPressureWindow) {
    *P = GPPRES(&P_bubble, &units::kToHost, &units::kMetric);
    at.Pc = clamped_pressure(*P);
    at.P_Pa = to_pascal(at.Pc);
  }
  return true;
}

bool fit(const CallPoint& at, RequestFlags flags, const double* x, const double* y, int64_t n, SalparResult& r,
         int64_t* status) {
  SalparInput in = salpar_input(at.setup, n, flags, at.T_K, at.P_Pa);
  in.s1 = sum_of(x, n);
  salpar(in, r, *status);
  return *status != 4;
}

}  // namespace lp::params::two_phase
