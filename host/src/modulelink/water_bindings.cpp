/*
 * Declares the argument lists of the water and three-phase procedures. Each constructor hands its
 * entry point to the Binding base, then appends inputs and outputs to the shared call object,
 * keeping the returned handles. The order of these statements is the procedure's argument order,
 * so moving one shifts the slots of those after it. Bindings that size the derivative array do so
 * last; the others are read for values alone.
 */
#include "modulelink/water_bindings.h"

#include <algorithm>

namespace lpsim {

namespace {

constexpr std::size_t kKeyField = 40;

// The labelling criterion (any text but one starting "Density" labels by key components), the
// key components' ids in fields of 40 characters, and their count as an input-size entry.
void key_components(PackedCall& call, const std::vector<std::string>& keys) {
  call.text("Key components");
  std::string fields;
  // Every id fills exactly one field, cut or padded with blanks: a 3-character id gets 37 blanks,
  // so the second id starts at character 40.
  for (const std::string& k : keys) fields += k.substr(0, kKeyField) + std::string(kKeyField - std::min(k.size(), kKeyField), ' ');
  // Without keys one blank field is still laid out, while the count below says 0. Two keys give 80
  // characters in 10 slots.
  call.text(fields, kKeyField * std::max<std::size_t>(keys.size(), 1));
  call.size_entry(static_cast<int64_t>(keys.size()));
}

}  // namespace

FreeWaterKBinding::FreeWaterKBinding(const Module& m, const char* why)
    : Binding(m, Entry::GPP0KW, "pKValues_Wat", why) {
  T = call.real();
  P = call.real();
  dataset = call.real();
  K = call.out_scalar();
  // One row by three columns: the slopes by T, P and the data set, in that order.
  call.derivatives();
}

FreeWaterEnthalpyBinding::FreeWaterEnthalpyBinding(const Module& m, const char* why)
    : Binding(m, Entry::GPPWEX, "pEnth_Mol_Wat", why) {
  T = call.real();
  dataset = call.real();
  h = call.out_scalar();
  call.derivatives();
}

FreeWaterDensityBinding::FreeWaterDensityBinding(const Module& m, const char* why)
    : Binding(m, Entry::GPPWDX, "pDens_Mass_Wat", why) {
  T = call.real();
  dataset = call.real();
  rho = call.out_scalar();
  call.derivatives();
}

FreeWaterStageBinding::FreeWaterStageBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::SPYKXW, "SPYKXW", why) {
  y = call.vector(n);
  x = call.vector(n);
  E = call.vector(n);
  // Ones until a caller sets other values; a freshly laid out vector holds zeros, which would drop
  // the K-value term from the stage relation.
  call.set(E, Vec::Ones(static_cast<Eigen::Index>(n)));
  T = call.real();
  P = call.real();
  // The derivative array is not sized here and keeps its single element, so d() must not be used
  // on this binding.
  r = call.out_vector(n);
}

LiquidLiquidKBinding::LiquidLiquidKBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPPKLL, "pKllValues", why) {
  T = call.real();
  dataset = call.real();
  K = call.out_vector(n);
  // K has n rows, so the slopes by T fill the first n entries of the array and those by the data
  // set the next n.
  call.derivatives();
}

Flash2wBinding::Flash2wBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPL2PW, "pFlash2w_par", why) {
  T = call.real();
  P = call.real();
  x = call.vector(n);
  y = call.vector(n);
  L1 = call.real();
  Lw = call.real();
  K = call.vector(n);
  // The list order sets the slots. With n = 3, T to Lw take slots 0 to 9, K 10 to 12 and these
  // eleven 13 to 23.
  for (RealIn* a : {&Kw, &hL, &hW, &hV, &rhoL, &rhoW, &denL, &denW, &denV, &mwL, &mwV}) *a = call.real();
  dataset = call.out_scalar();
}

Flash3Binding::Flash3Binding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPL3PF, "pFlash3_par", why) {
  lay_out(n, nullptr);
}

Flash3Binding::Flash3Binding(const Module& m, std::size_t n, const std::vector<std::string>& keys, const char* why)
    : Binding(m, Entry::GPL3PFKC, "flash3_par", why) {
  lay_out(n, &keys);
}

// Both constructors share this layout. The keys are read only while laying out, so the pointer
// need not outlive the constructor.
void Flash3Binding::lay_out(std::size_t n, const std::vector<std::string>* keys) {
  T = call.real();
  P = call.real();
  x1 = call.vector(n);
  x2 = call.vector(n);
  y = call.vector(n);
  L1 = call.real();
  L2 = call.real();
  K1 = call.vector(n);
  K2 = call.vector(n);
  for (RealIn* a : {&h1, &h2, &hV, &rho1, &rho2, &den1, &den2, &denV, &mw1, &mw2, &mwV}) *a = call.real();
  relaxation = call.integer(0);
  // The key count becomes the sixth input size, after the five vectors' n; without keys neither
  // the texts nor that entry exist.
  if (keys) key_components(call, *keys);
  dataset = call.out_scalar();
  absent1 = call.out_scalar();
  absent2 = call.out_scalar();
}

LiquidLiquidBinding::LiquidLiquidBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPLLLE, "pLLE_par", why) {
  lay_out(n, nullptr);
}

LiquidLiquidBinding::LiquidLiquidBinding(const Module& m, std::size_t n, const std::vector<std::string>& keys,
                                         const char* why)
    : Binding(m, Entry::GPLLLEKC, "llekc_par", why) {
  lay_out(n, &keys);
}

void LiquidLiquidBinding::lay_out(std::size_t n, const std::vector<std::string>* keys) {
  T = call.real();
  P = call.real();
  x1 = call.vector(n);
  x2 = call.vector(n);
  L1 = call.real();
  L2 = call.real();
  KLL = call.vector(n);
  for (RealIn* a : {&h1, &h2, &rho1, &rho2, &den1, &den2, &mw1, &mw2}) *a = call.real();
  // Here the key count is the fourth input size, after those of x1, x2 and KLL.
  if (keys) key_components(call, *keys);
  dataset = call.out_scalar();
  unused1 = call.out_scalar();
  unused2 = call.out_scalar();
}

}  // namespace lpsim
