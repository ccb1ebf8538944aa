// What every local stage shares, whichever parameter procedure keeps its data set fitted: the
// evaluation procedures of one liquid and the vapour of a data set, and the life of a fit
// (the parameter call with its state vector, the model check after a converged solve and the
// decision to solve again).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "properties/local/local_context.h"
#include "modulelink/module_bindings.h"

namespace lpsim {

inline constexpr int64_t kPrecall = LP_ICALL_PRECALL, kRelease = LP_ICALL_RELEASE, kNormalCall = LP_ICALL_NORMAL;
inline constexpr const char* kLocalMode = "local mode";

// K-values, the enthalpies and densities of a liquid and of the vapour at one state: of the models
// in use, or of a fresh fit as its parameter procedure wrote them back.
struct VapourLiquidValues {
  Vec K;
  double h_liquid = 0.0, h_vapour = 0.0, rho_liquid = 0.0, rho_vapour = 0.0;
  double cp_liquid = 0.0, cp_vapour = 0.0;  // dh/dT of the phases (of the models in use only)
};

// The evaluation procedures of one liquid of a data set (liquid index u) and of its vapour, with
// the values and derivatives the stage equations take from them.
class DatasetPhases {
 public:
  DatasetPhases(LocalContext& p, int64_t u);

  double dataset = 0.0;  // as the evaluation procedures are given it

  // While set, an evaluation at the inputs a binding last answered is not repeated (the model
  // check reads back the answers of the solve's last evaluation).
  bool reuse_answers = false;
  // After a refit: no answer given before stands for the refitted data set.
  void forget_answers();

  // y = K x by the data-set stage relation, one component per call (each row depends on its
  // own component's x and y only).
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out);
  // K-values of the liquid, and their T and P derivatives when asked (storage kept until the
  // next call).
  const Vec& K(double T, double P, Vec* dT = nullptr, Vec* dP = nullptr);
  void liquid_enthalpy(double T, const Vec& x, Scalar& out);  // independent of pressure
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out);
  double liquid_density(double T, double* dT = nullptr);  // mass density
  // Molar weight / mass density, the molar weight of the normalised composition: pMolweight
  // counts a missing fraction as a pseudo-component of 75 kg/kmol, which would put a kink at
  // sum(x) = 1 where Newton converges.
  void liquid_molar_volume(double T, const Vec& x, Scalar& out);
  double vapour_density(double T, double P, double* dT = nullptr, double* dP = nullptr);  // molar density
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out);
  // The models' values for the liquid x and the vapour y at T and P, into v.
  void values_at(double T, double P, const Vec& x, const Vec& y, VapourLiquidValues& v);

 private:
  // Each procedure is called without derivatives where the evaluation under way reads none of
  // them (call mode 0): residuals without a Jacobian, values for the model check.
  void call(Binding& b, bool derivatives);
  bool jacobian() const;              // the provider's evaluation forms the Jacobian
  bool enthalpy_derivatives() const;  // ... or at least reads the enthalpies' derivatives
  Scalar h_;

  LocalContext& p_;
  std::size_t n_;
  KValuesBinding kv_;
  LiquidEnthalpyBinding hl_;
  VapourEnthalpyBinding hv_;
  LiquidDensityBinding rl_;
  VapourDensityBinding rv_;
  MolWeightBinding mw_;
  LocalStageBinding st_;
  Vec K_, xn_, g_;  // work storage reused from call to call
};

// Sets reuse_answers on a stage's data-set phases for the life of the scope.
class ReadingBackAnswers {
 public:
  explicit ReadingBackAnswers(DatasetPhases& d) : d_(d) { d_.reuse_answers = true; }
  ~ReadingBackAnswers() { d_.reuse_answers = false; }
  ReadingBackAnswers(const ReadingBackAnswers&) = delete;
  ReadingBackAnswers& operator=(const ReadingBackAnswers&) = delete;

 private:
  DatasetPhases& d_;
};

// A stage whose vapour and liquid are those of liquid 1 of its data set (Interface: the stage
// interface it implements): the operations that read them.
template <class Interface>
class DatasetStage : public Interface {
 public:
  explicit DatasetStage(LocalContext& p) : phases_(p, 1) {}

  double dataset() const override { return phases_.dataset; }
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override {
    phases_.equilibrium(T, P, x, y, out);
    out.diagonal = true;
  }
  void liquid_enthalpy(double T, double, const Vec& x, Scalar& out) override { phases_.liquid_enthalpy(T, x, out); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override { phases_.vapour_enthalpy(T, P, y, out); }
  void liquid_molar_volume(double T, double, const Vec& x, Scalar& out) override {
    phases_.liquid_molar_volume(T, x, out);
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override {
    phases_.vapour_molar_volume(T, P, y, out);
  }

 protected:
  // Bubble-point form of the vapour's summation: start plus the sum of K x over the liquid's
  // components but skip (none when it is negative), with the local K-values and their T and P
  // derivatives; at the solution y = K x, so it states what sum(y) = 1 states.
  void bubble_point(double T, double P, const Vec& x, double start, Eigen::Index skip, SummationRow& out) {
    const Vec& K = phases_.K(T, P, &dK_dT_, &dK_dP_);
    out.value = start;
    out.dT = out.dP = 0.0;
    out.dx.setZero(x.size());
    out.dy.setZero(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i) {
      if (i == skip) continue;
      out.value += K[i] * x[i];
      out.dT += dK_dT_[i] * x[i];
      out.dP += dK_dP_[i] * x[i];
      out.dx[i] = K[i];
    }
  }

  DatasetPhases phases_;

 private:
  Vec dK_dT_, dK_dP_;
};

// An evaluation procedure of T and a data set alone (pKlwValues, pEnth_Mol_Wat, pDens_Mass_Wat):
// its output o at T of the data set, with its T derivative (none by P) where derivatives are
// asked (call mode 4; else call mode 0 and the derivative 0).
template <class B>
void evaluate_of_T(LocalContext& p, B& b, RealIn T_in, RealIn ds, RealOut o, double T, double dataset, Scalar& out,
                   bool derivatives) {
  b.call.set(T_in, T);
  b.call.set(ds, dataset);
  evaluate(b, p.host_record, p.sink, p.tally().counters, derivatives);
  out.value = b.call.get(o);
  out.dT = derivatives ? b.call.d(o, T_in) : 0.0;
  out.dP = 0.0;
}

// Free water's molar volume [m3/kmol] from its mass density rho (with its T derivative).
inline void free_water_volume_of(const Scalar& rho, Scalar& out) {
  constexpr double kWaterMolarWeight = 18.01527976989746;  // kg/kmol
  out.value = kWaterMolarWeight / rho.value;
  out.dT = -out.value * rho.dT / rho.value;
  out.dP = 0.0;
}

// A parameter procedure's call (call phase icall) at the state already set into its binding,
// with the procedure state vector the host keeps for the instance; returns the data-set number.
// label names the stage in the message of a failure.
double call_parameters(Binding& b, std::vector<double>& state, int64_t icall, LocalContext& p, const std::string& label,
                       RealOut dataset);
// A precall's data-set number must name a data set.
void require_dataset(double number, const std::string& procedures, const std::string& label);

// What a refit found: the error of the models in use at its state (against the fresh fit) and
// whether the parameters moved beyond tolerance (a negative data-set number).
struct Refit {
  ModelError error;
  bool beyond_tolerance = false;
  // How many times each property's error counts against the limit (a stage whose unit's results
  // amplify that property's error holds it to a fraction of the limit).
  std::array<double, kModelProperties> weight = unit_weights();
  static constexpr std::array<double, kModelProperties> unit_weights() {
    std::array<double, kModelProperties> w{};
    for (double& x : w) x = 1.0;
    return w;
  }
};

// After a refit: records the models' error and tells whether the step is solved again, when the
// parameters moved beyond tolerance (a negative data-set number) or the values beyond the
// case's limit. The two differ because the K-value parameters A and B/T nearly cancel, so a
// small move of each can be a large move of K.
bool solve_again(LocalContext& p, const Refit& r);
// The same question for a refit at a predicted state, before the solve: whether a solve with the
// models in use would have been solved again (nothing is recorded).
bool would_solve_again(const LocalContext& p, const Refit& r);

// The model error of one property: the relative difference of the value of the models in use
// from the fresh fit's, kept where larger (a NaN stays: it is no smaller).
void raise_relative(ModelError& e, ModelProperty p, double used, double fresh);
// Enthalpies relative to cp T (T in kelvin): the difference is then the relative temperature
// error it is worth, whatever the enthalpies' reference state.
void raise_enthalpy(ModelError& e, ModelProperty p, double used, double fresh, double cp, double T_C);
// The fresh fit's values for a liquid and the vapour as the parameter procedure wrote them into
// its inputs (the handles of that liquid's K-values, enthalpy and density, and the vapour's).
VapourLiquidValues written_back(const PackedCall& c, VectorIn K, RealIn h_liquid, RealIn h_vapour, RealIn rho_liquid,
                                RealIn rho_vapour);
// The model error of the values of a liquid and the vapour; the K-value of component skip (none
// when negative) is left out.
void raise_vapour_liquid(ModelError& e, const VapourLiquidValues& used, const VapourLiquidValues& fresh, double T_C,
                         Eigen::Index skip = -1);
// A value that is not a number (a zero or non-finite reference) is an unbounded error.
void unbounded_if_not_finite(ModelError& e);

}  // namespace lpsim
