/*
 * Finds the pressure at which a liquid of given composition starts to boil at a given temperature,
 * and the composition of the first vapour. bubble_point_vapour reduces the liquid, has
 * rigorous_flash solve it, and expands the result to the full component list. Data passes through
 * the kernel's shared work vectors, so kLiquid1 must be filled beforehand.
 */
#include "rigorous/rigorous_flash.h"

#include <cmath>

#include "hostlink/messages.h"
#include "localprops/host_abi.h"

namespace lp::rigorous {

void rigorous_flash(const double* T_K, const int64_t* n, const int64_t* components, const int64_t* options,
                    const int64_t* context_number, const int64_t* iteration_limit, const double* tolerance, const int64_t* flash_specification,
                    const double* feed, double* P_Pa, double* result, double* work1, double* work2,
                    int64_t* status) {
  const int64_t kind = 5;  // temperature and vapour fraction given, pressure sought
  // A vapour fraction of 0 makes the pressure sought the bubble pressure.
  const double bubble = 0.0;
  const int64_t diagnostic_level = HS_GLOBAL[7];
  const int64_t no_estimate = 0;
  // EQ_Flash needs somewhere to put these results, but they are dropped on return.
  double vapour_fraction = 0.0, h_feed = 0.0, liquid2_fraction = 0.0, iterations = 0.0;
  int64_t flash_status = -1;
  EQ_Flash(&kind, T_K, &bubble, feed, n, components, flash_specification, &diagnostic_level, iteration_limit, tolerance, options,
           &HS_USER_CONTROL[6], &HS_USER_CONTROL[7], context_number, &vapour_fraction, P_Pa, &h_feed, &liquid2_fraction,
           &iterations, flash_vector(FlashWork::kArgument20), work1, work2, result, flash_vector(FlashWork::kArgument24), flash_vector(FlashWork::kArgument25), &no_estimate,
           flash_vector(FlashWork::kArgument27), flash_vector(FlashWork::kArgument28), &flash_status);
  // The size less 1 leaves out the terminating NUL, giving the label's 18 characters.
  TK_FlashErrorHandler(&flash_status, kBubbleFlashLabel, status, sizeof kBubbleFlashLabel - 1);
}

// An exponent of 6 gives 1e-6.
double flash_tolerance(const PlatformCall& setup) { return std::pow(10.0, -static_cast<double>(setup.tolerance_exponent())); }

bool bubble_point_vapour(const PlatformCall& setup, int64_t n, double T_K, int64_t flash_specification, double& P_Pa,
                         int64_t* status) {
  StoreBlocks blocks;
  int64_t reduced_list = 0, map = 0;
  // Both blocks are reserved before any store address is taken, because a reservation can move the
  // store. If the second is refused, the destructor of blocks still releases the first.
  for (int64_t* offset : {&reduced_list, &map})
    if (int64_t code = blocks.reserve_int(n, *offset); code != HS_OK) {
      message(kSeverityError, "Allocation  failure: bubble-point flash work space. System Error Code = %d.", &code);
      *status = LP_STATUS_FAILED;
      return false;
    }
  int64_t n_reduced = 0, differs = 0;
  // The map and differs recorded here are what TK_ChemistryVerify needs below to undo the
  // reduction.
  TK_ChemistryBubble(&n, work_vector(Work::kLiquid1), setup.component_list(), setup.option_record(), &n_reduced,
                     HS_Int(reduced_list), work_vector(Work::kFlashFeed), HS_Int(map), &differs);
  const int64_t context_number = setup.context_number(), iteration_limit = setup.flash_iteration_limit();
  const double tolerance = flash_tolerance(setup);
  rigorous_flash(&T_K, &n_reduced, HS_Int(reduced_list), setup.option_record(), &context_number, &iteration_limit, &tolerance,
                 &flash_specification, work_vector(Work::kFlashFeed), &P_Pa, work_vector(Work::kResultRaisedP), flash_vector(FlashWork::kWork1), flash_vector(FlashWork::kWork2),
                 status);
  // After a failure kVapour is not written, so it must not be read as a result.
  if (*status == LP_STATUS_FAILED) return false;
  TK_ChemistryVerify(&differs, &n, &n_reduced, HS_Int(map), work_vector(Work::kResultRaisedP), work_vector(Work::kVapour));
  return true;
}

}  // namespace lp::rigorous
