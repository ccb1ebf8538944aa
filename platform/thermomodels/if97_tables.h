// IAPWS-IF97 coefficient tables; the numbers are in if97_tables.cpp with their source.
#ifndef THERMOPLATFORM_THERMOMODELS_IF97_TABLES_H
#define THERMOPLATFORM_THERMOMODELS_IF97_TABLES_H

namespace thermo::if97 {

// One term n * x^I * y^J of a dimensionless Gibbs free energy.
struct Term {
  int I;
  int J;
  double n;
};

inline constexpr int kRegion1Terms = 34;
inline constexpr int kRegion2IdealTerms = 9;
inline constexpr int kRegion2ResidualTerms = 43;

extern const Term kRegion1[kRegion1Terms];
extern const Term kRegion2Ideal[kRegion2IdealTerms];  // I unused (0)
extern const Term kRegion2Residual[kRegion2ResidualTerms];
extern const double kRegion4[10];  // n1..n10
extern const double kB23[5];       // n1..n5

// Reference constants of the release.
inline constexpr double kR_kJ_per_kgK = 0.461526;
inline constexpr double kTc_K = 647.096;
inline constexpr double kPc_MPa = 22.064;
inline constexpr double kRegion1Pstar_MPa = 16.53;
inline constexpr double kRegion1Tstar_K = 1386.0;
inline constexpr double kRegion2Pstar_MPa = 1.0;
inline constexpr double kRegion2Tstar_K = 540.0;

}  // namespace thermo::if97

#endif
