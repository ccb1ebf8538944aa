// Bubble pressure at given temperature: find P and the incipient vapour y with
// sum_i f_i^L(P) / (phi_V,i(y, P) P) = 1 and y_i proportional to those terms. The liquid side is a
// function giving ln(f_i/P) of the liquid at P (a single liquid, a split liquid or free water);
// the vapour side gives ln phi_V at (P, y).
#ifndef THERMOPLATFORM_EQUILSOLVE_BUBBLE_POINT_H
#define THERMOPLATFORM_EQUILSOLVE_BUBBLE_POINT_H

#include <functional>
#include <span>
#include <vector>

namespace thermo {

// ln(f_i / P) per component at pressure P (-infinity for a component absent from the liquid);
// false when the liquid cannot be evaluated.
using LiquidFugacityFunction = std::function<bool(double P_Pa, std::vector<double>& ln_f_over_P)>;
using VapourLnPhiFunction = std::function<void(double P_Pa, std::span<const double> y, std::vector<double>& ln_phi)>;
// True when the vapour y at P is the liquid itself (one root, one density): the trivial solution.
using TrivialTest = std::function<bool(double P_Pa, std::span<const double> y)>;

// The flash status values the platform reports (EQ_Flash argument 29).
enum BubbleStatus {
  kBubbleConverged = 0,
  kBubbleLoose = 1,         // kept for the flash's callers: no longer given (a loose end of the
                            // substitution is settled by Newton's method or refused)
  kBubbleNotConverged = 2,  // no convergence, or the pressure left its bounds
  kBubbleTrivial = 3,       // only the trivial solution y = x: there is no bubble point here
  kBubbleBadInput = 4,
};

struct BubbleOptions {
  int max_iterations = 100;
  double tolerance = 1e-8;  // on ln(sum) and on the vapour composition
  double P_min_Pa = 1.0;
  double P_max_Pa = 1e9;
  int newton_iterations = 40;  // where Newton's method takes over, or runs alone
};

struct BubbleResult {
  int status = kBubbleBadInput;
  double P_Pa = 0.0;
  std::vector<double> y;
  int iterations = 0;
};

// P0, y0: start values; trivial: null for models without a trivial solution.
BubbleResult bubble_pressure(double P0_Pa, std::span<const double> y0, const LiquidFugacityFunction& liquid,
                             const VapourLnPhiFunction& vapour, const TrivialTest& trivial,
                             const BubbleOptions& options = {});

// Newton's method alone from (P0, y0), for a start close to the solution (a neighbouring point
// of a continuation): converged, trivial, or not converged.
BubbleResult bubble_pressure_newton(double P0, std::span<const double> y0, const LiquidFugacityFunction& liquid,
                                    const VapourLnPhiFunction& vapour, const TrivialTest& trivial,
                                    const BubbleOptions& options = {});

}  // namespace thermo

#endif
