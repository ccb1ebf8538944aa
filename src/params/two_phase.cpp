/*
 * Carries a liquid and a vapour from the host's arguments to fitted parameters. The PlatformCall
 * filled by open_call holds the temperature and pressure that take_state sets and fit later reads.
 * Compositions pass between steps through the shared work vectors, so phases_in_kernel_order must
 * run before bubble_point or fit.
 */
#include "params/two_phase.h"

#include <cmath>
#include <string>

#include "localprops/host_abi.h"
#include "procif/unit_conversions.h"
#include "rigorous/rigorous_flash.h"

namespace lp::params::two_phase {

using namespace rigorous;

bool open_call(const ProcedureInfo& procedure, const int64_t* host_call_record, int64_t nx, int64_t ny, int64_t nK,
               int64_t* status, PlatformCall& at) {
  if (!setup_call(host_call_record, at, status)) return false;
  return sizes_match(procedure, at, {nx, ny, nK}, status);
}

void take_state(const ProcedureInfo& procedure, double T, double P, const double* x, const double* y, int64_t n,
                PlatformCall& at) {
  if (print_level_at_least(2)) {
    at.print_inputs((std::string(procedure.name) + "/Liq").c_str(), kPrintLiquid, T, P, x, n);
    at.print_inputs((std::string(procedure.name) + "/Vap").c_str(), kPrintVapour, T, P, y, n);
  }
  at.take_state(T, P);
}

bool phases_in_kernel_order(const PlatformCall& setup, const double* x, const double* y, int64_t n, int64_t* status) {
  return fractions_in_kernel_order(setup, x, n, Work::kLiquid1Host, Work::kLiquid1, status) && fractions_in_kernel_order(setup, y, n, Work::kVapourHost, Work::kVapour, status);
}

bool bubble_point(PlatformCall& at, int64_t n, int64_t flash_specification, double* y, double* P, int64_t* status) {
  double P_bubble = 0.0;
  if (!bubble_point_vapour(at, n, at.T_K, flash_specification, P_bubble, status)) return false;
  int64_t count = n;
  at.to_host_order(count, work_vector(Work::kVapour), y);
  // Normalises the y just written, so that kVapourHost and kVapour hold the same fractions.
  if (!fractions_in_kernel_order(at, y, n, Work::kVapourHost, Work::kVapour, status)) return false;
  // For example, 0.0012335 is off by 5e-7 and is replaced; 0.00124 is off by 6e-6 and stays.
  if (std::fabs(at.P_host - kUnspecifiedPressure_bar) < kUnspecifiedPressureWindow) {
    *P = units::convert(units::Quantity::GPPRES, P_bubble, units::kToHost, units::kMetric);
    at.take_pressure(*P);
  }
  return true;
}

bool fit(const PlatformCall& at, RequestFlags flags, const double* x, int64_t n, SalparResult& r,
         int64_t* status) {
  SalparInput in = salpar_input(at, n, flags, at.T_K, at.P_Pa);
  // Taken from the host's x, because the work vectors hold fractions and have lost the total: x =
  // {2, 3} gives 5.
  in.s1 = sum_of(x, n);
  salpar(in, r, *status);
  return *status != LP_STATUS_FAILED;
}

}  // namespace lp::params::two_phase
