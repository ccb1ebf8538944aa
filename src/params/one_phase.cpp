/*
 * Fits the local model of a single phase, either a mixture or water alone, and stores it as a data
 * set. The descriptor picks the branch, the parameter layout and the conversion to host units;
 * both branches share the same path from call setup through SALPAR to storage.
 */
#include "params/one_phase.h"

#include "localprops/host_abi.h"

namespace lp::params {

using namespace rigorous;
namespace {

// Pure water is fitted as water alone: the first entry of the call's component list names water
// while SALPAR runs, and is put back on every way out.
class FirstComponentAsWater {
 public:
  // saved_ is read through list_, so list_ must stay declared first.
  explicit FirstComponentAsWater(const PlatformCall& setup) : list_(setup.components), saved_(*HS_Int(list_)) {
    *HS_Int(list_) = setup.water_number();
  }
  // The address is looked up again from the stored offset instead of being kept from the
  // constructor.
  ~FirstComponentAsWater() { *HS_Int(list_) = saved_; }
  FirstComponentAsWater(const FirstComponentAsWater&) = delete;
  FirstComponentAsWater& operator=(const FirstComponentAsWater&) = delete;

 private:
  int64_t list_;
  int64_t saved_;
};

void run(const OnePhaseProcedure& d, double T, double P, const double* z, int64_t nz, double* dataset,
         int64_t* status, const int64_t* host_call_record, double* state, int64_t icall) {
  const CallStart start = begin_call(d.procedure, icall, state, status);
  if (start.ended) return;
  PlatformCall setup;
  if (!setup_call(host_call_record, setup, status)) return;
  // A descriptor without a host word means pure water: z and nz are then ignored, the size check
  // is skipped and n is 1.
  const bool pure_water = !d.host_word;
  const double one = 1.0;
  const int64_t n = pure_water ? 1 : nz;
  if (!pure_water && !sizes_match(d.procedure, setup, {nz}, status)) return;
  if (print_level_at_least(2)) setup.print_inputs(d.procedure.name, kPrintLiquid, T, P, pure_water ? &one : z, n);
  const SalparInput in = salpar_input(setup, n, d.procedure.flags, to_kelvin(T), to_pascal(P));
  if (pure_water) {
    for (Work word : {Work::kLiquid1, Work::kLiquid2, Work::kVapour}) work_vector(word)[0] = 1.0;
  } else if (!fractions_in_kernel_order(setup, z, n, *d.host_word, *d.kernel_word, status)) {
    return;
  }
  SalparResult& r = reused_salpar_result(n);
  if (pure_water) {
    // The block ends the substitution right after the fit, so the conversion and printing below
    // see the original component list.
    FirstComponentAsWater water(setup);
    salpar(in, r, *status);
  } else {
    salpar(in, r, *status);
  }
  // A failed fit leaves before anything is stored; a warning status goes on.
  if (*status == LP_STATUS_FAILED) return;
  Params p(d.layout, n);
  d.to_host(setup, r, p);
  print_parameters(d.procedure.name, setup, p);
  store_parameters(d.procedure, icall, state, dataset, status, p);
}

}  // namespace

void one_phase_par(const OnePhaseProcedure& d, double T, double P, const double* z, int64_t nz, double* dataset,
                   int64_t* status, const int64_t* host_call_record, double* state, int64_t icall) {
  if (d.procedure.status_one_on_entry) {
    run(d, T, P, z, nz, dataset, status, host_call_record, state, icall);
    return;
  }
  ReportedStatus reported(status);
  run(d, T, P, z, nz, dataset, reported.get(), host_call_record, state, icall);
}

}  // namespace lp::params
