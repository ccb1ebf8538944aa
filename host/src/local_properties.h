// Properties from the module's local models: every value and derivative comes from an LM55IF_
// entry point reading the data set that pFlash2_par keeps fitted to the drum's state.
#pragma once

#include <string>
#include <vector>

#include "module_loader.h"
#include "packed_call.h"
#include "properties.h"

namespace lpsim {

class TerminalMessageSink;

class PropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The module failed a call (status 4): names the procedure and what the module said.
[[noreturn]] void throw_module_failure(const char* procedure, const TerminalMessageSink* sink);

class LocalProperties final : public PropertyMethod {
 public:
  LocalProperties(const Module& module, int64_t host_record, const std::vector<std::string>& component_ids,
                  bool k_relaxation, const TerminalMessageSink* sink);
  ~LocalProperties() override;
  const char* name() const override { return "local"; }

  void start(const StageState& s) override;    // pFlash2_par precall and first call
  bool refresh(const StageState& s) override;  // pFlash2_par normal call
  void release();                              // pFlash2_par with ICALL = 2

  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override;
  void vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) override;
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override;
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override;
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override;
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override;

  // The feed's enthalpy from a data set of its own, fitted at the feed's state.
  double feed_enthalpy(double T, double P, const Vec& z) override;

  double dataset() const { return drum_.dataset; }

 private:
  // One pFlash2_par instance: its packed arguments and the procedure state vector the host
  // keeps for it.
  struct Flash2 {
    PackedCall call;
    struct {
      std::size_t T, P, x, y, L, K, hL, hV, rhoL, rhoV, mwL, mwV, out;
    } at;
    std::vector<double> state;
    double dataset = 0.0;
    bool live = false;
  };
  void lay_out(Flash2& f);
  // pFlash2_par at the state s with the call phase icall; returns the data-set number.
  double flash2_parameters(Flash2& f, const StageState& s, int64_t icall);
  // Precall and first normal call at s.
  void precall(Flash2& f, const StageState& s);
  // One evaluation through an entry point in call mode 4 (values and derivatives).
  void evaluate(PackedCall& c, LM55IF_Procedure* entry, const char* procedure);
  void liquid_enthalpy_from(double dataset, double T, const Vec& x, Scalar& out);

  const TerminalMessageSink* sink_;
  int64_t record_;
  std::size_t n_;
  std::vector<std::string> ids_;
  bool k_relaxation_;
  double dataset_ = 0.0;  // the drum's data set, as the evaluation procedures are given it
  Flash2 drum_, feed_;
  struct {
    bool valid = false;
    double T = 0.0, P = 0.0, h = 0.0;
    Vec z;
  } feed_state_;

  LM55IF_Procedure *kvalues_, *h_liq_, *h_vap_, *rho_liq_, *rho_vap_, *mol_weight_, *stage_, *flash2_;
  PackedCall kv_, hl_, hv_, rl_, rv_, mw_, st_;
  struct {
    std::size_t T, P, ds, out;
  } kv_at_, rv_at_;
  struct {
    std::size_t T, z, ds, out;
  } hl_at_, mw_at_;
  struct {
    std::size_t T, P, z, ds, out;
  } hv_at_;
  struct {
    std::size_t T, ds, out;
  } rl_at_;
  struct {
    std::size_t y, x, T, P, id, ds, out;
  } st_at_;
};

}  // namespace lpsim
