/* A minimal host in C: loads liblocalprops.so, performs the handshake, opens a property context
 * on the platform for three components, fits the local models once with pFlash2_par and
 * evaluates K-values and phase enthalpies with their derivative matrices. After a change of
 * temperature pFlash2_par refits and returns the data-set number negated (the models moved beyond
 * the solver's tolerance); a last call with ICALL 2 releases every data set.
 *
 * Usage: minimal_host [path to liblocalprops.so]. Exit status 0 when every call succeeded. */
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "localprops/host_abi.h"
#include "thermoplatform/context.h"

#ifndef LOCALPROPS_MODULE
#define LOCALPROPS_MODULE "liblocalprops.so.0"
#endif

enum { N = 3 };

/* Message sink: every line the module prints, errors marked. */
static void print_line(MessageSink* self, const char* text) { (void)self, printf("  module: %s\n", text); }
static void end_message(MessageSink* self, int32_t severity) {
  (void)self;
  if (severity == LP_SEVERITY_ERROR) printf("  module: (the message above is an error)\n");
}
static const MessageSinkVtbl sink_slots = {print_line, end_message};
static MessageSink sink = {&sink_slots};

/* Options handler: the solver settings local properties need, and the refresh tolerances. */
static int32_t request(ZRVOptionsHandler* self, int32_t code, int32_t* integer, double* real, const char** text) {
  (void)self, (void)text;
  switch (code) {
    case LP_OPTION_PROCEDURE_TEARING: *integer = LP_TEARING_UPDATE; break;
    case LP_OPTION_TEAR_UPDATE: *integer = LP_TEAR_UPDATE_DIRECT; break;
    case LP_OPTION_INTEGRATION_METHOD: *integer = LP_INTEGRATION_IMPLICIT_EULER; break;
    case LP_OPTION_SOLUTION_MODE: *integer = 0; break;      /* not LP_SOLUTION_MODE_NO_RELAXATION */
    case LP_OPTION_TIME: *real = 0.0; break;                /* 0 selects the initial tolerances */
    case LP_OPTION_RELATIVE_TOLERANCE_INITIAL: case LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL:
    case LP_OPTION_RELATIVE_TOLERANCE: case LP_OPTION_ABSOLUTE_TOLERANCE: *real = 1e-5; break;
    default: return LP_OPTION_NOT_ANSWERED;
  }
  return LP_OPTION_ANSWERED;
}
static const ZRVOptionsHandlerVtbl handler_slots = {request};
static ZRVOptionsHandler handler = {&handler_slots};

static LM55IF_Procedure *flash2_par, *k_values, *enthalpy_liquid, *enthalpy_vapour;
static int64_t record; /* the host call record of the platform context */
static int failed = 0;

/* pFlash2_par's 13 inputs: T, P, x(3), y(3), L, then K(3), HL, HV, rhoL, rhoV, MWL, MWV, which it
 * overwrites with the fresh models' values, and the relaxation switch (a 64-bit integer). */
typedef struct Flash2 {
  double in[19];
  double state[5]; /* kept by the host between calls */
  double dataset;
} Flash2;

static double flash2(Flash2* f, int64_t icall) {
  static const int64_t in_sizes[] = {N, N, N}, in_offsets[] = {1, 2, 3, 6, 9, 10, 13, 14, 15, 16, 17, 18, 19};
  static const int64_t out_sizes[] = {0}, out_offsets[] = {1};
  const int64_t zero = 0;
  int64_t status = LP_STATUS_OK;
  flash2_par(f->in, in_sizes, &f->dataset, out_sizes, in_offsets, out_offsets, &status, &record, f->state, &zero,
             NULL, &zero, &zero, &icall);
  if (status == LP_STATUS_FAILED) printf("pFlash2_par (ICALL %lld) failed\n", (long long)icall), failed = 1;
  return f->dataset;
}

/* One evaluation call, values and derivatives; the derivative matrix has rows x columns entries. */
static void evaluate(LM55IF_Procedure* procedure, const char* name, double* in, const int64_t* in_sizes,
                     const int64_t* in_offsets, double* out, const int64_t* out_sizes, int rows, int columns) {
  double derivatives[N * 8] = {0};
  const int64_t ld = rows, mode = LP_MODE_VALUES_AND_DERIVATIVES, zero = 0;
  int64_t status = LP_STATUS_OK;
  procedure(in, in_sizes, out, out_sizes, in_offsets, (const int64_t[]){1}, &status, &record, NULL, &zero,
            derivatives, &ld, &zero, &mode);
  if (status == LP_STATUS_FAILED) printf("%s failed\n", name), failed = 1;
  printf("%s:\n", name);
  for (int i = 0; i < rows; ++i) {
    printf("  %-12.6g d/d(inputs):", out[i]);
    for (int j = 0; j < columns; ++j) printf(" %11.4e", derivatives[j * ld + i]);
    printf("\n");
    if (!isfinite(out[i])) failed = 1;
  }
}

static void evaluate_all(double T, double P, const double* x, const double* y, double dataset) {
  const int64_t phase = 1, sizes[] = {N};
  double k_in[4] = {T, P, dataset}, K[N];
  memcpy(&k_in[3], &phase, sizeof phase); /* an integer input is an int64 in its slot */
  evaluate(k_values, "pKValues: K(i), columns T [C], P [bar], data set, phase", k_in, sizes,
           (const int64_t[]){1, 2, 3, 4}, K, sizes, N, 4);
  double hl_in[6] = {T, x[0], x[1], x[2], dataset}, hl;
  memcpy(&hl_in[5], &phase, sizeof phase);
  evaluate(enthalpy_liquid, "pEnth_Mol_Liq [GJ/kmol], columns T, x(3), data set, phase", hl_in, sizes,
           (const int64_t[]){1, 2, 5, 6}, &hl, NULL, 1, 6);
  double hv_in[6] = {T, P, y[0], y[1], y[2], dataset}, hv;
  evaluate(enthalpy_vapour, "pEnth_Mol_Vap [GJ/kmol], columns T, P, y(3), data set", hv_in, sizes,
           (const int64_t[]){1, 2, 3, 6}, &hv, NULL, 1, 6);
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : LOCALPROPS_MODULE;
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) return fprintf(stderr, "cannot load %s: %s\n", path, dlerror()), 1;
  int32_t (*initialize)(const DLLInitializationData*) = (int32_t(*)(const DLLInitializationData*))dlsym(module, "WXInitialize");
  flash2_par = (LM55IF_Procedure*)dlsym(module, "LM55IF_GPL2PF");
  k_values = (LM55IF_Procedure*)dlsym(module, "LM55IF_GPP0KX");
  enthalpy_liquid = (LM55IF_Procedure*)dlsym(module, "LM55IF_GPPLEX");
  enthalpy_vapour = (LM55IF_Procedure*)dlsym(module, "LM55IF_GPPVEX");
  if (!initialize || !flash2_par || !k_values || !enthalpy_liquid || !enthalpy_vapour)
    return fprintf(stderr, "%s lacks an entry point\n", path), 1;

  const DLLInitializationData init = {1, &sink, &handler, NULL};
  if (initialize(&init) != 1) return fprintf(stderr, "handshake refused\n"), 1;

  const char* ids[N] = {"METHANE", "PROPANE", "HEXANE"};
  const TpContextSpec definition = {ids, N, "PENG-ROB", NULL, NULL};
  char why[256];
  if (tp_context_open(&definition, &record, why, sizeof why) != TP_OK) return fprintf(stderr, "%s\n", why), 1;

  /* A two-phase state: 20 C, 20 bar, half liquid, with guesses of both compositions. */
  Flash2 f = {{20.0, 20.0, 0.05, 0.35, 0.60, 0.75, 0.22, 0.03, 0.5}, {0}, 0.0};
  const int64_t relaxation = 0;
  memcpy(&f.in[18], &relaxation, sizeof relaxation);
  printf("precall: data set %+g\n", flash2(&f, LP_ICALL_PRECALL));
  printf("first call at the same state: data set %+g\n", flash2(&f, LP_ICALL_NORMAL));
  printf("fresh models at the state: K = %.4f %.4f %.4f, HL = %.6f, HV = %.6f GJ/kmol\n", f.in[9], f.in[10],
         f.in[11], f.in[12], f.in[13]);
  evaluate_all(f.in[0], f.in[1], &f.in[2], &f.in[5], f.dataset);

  printf("again at the same state: data set %+g (parameters within tolerance)\n", flash2(&f, LP_ICALL_NORMAL));
  f.in[0] += 15.0; /* the solver moved the temperature */
  const double moved = flash2(&f, LP_ICALL_NORMAL);
  printf("after T -> %g C: data set %+g (%s)\n", f.in[0], moved,
         moved < 0 ? "negative: refitted beyond tolerance, solve the step again" : "positive: unchanged");
  if (!(moved < 0)) failed = 1;
  evaluate_all(f.in[0], f.in[1], &f.in[2], &f.in[5], fabs(moved));

  flash2(&f, LP_ICALL_RELEASE); /* releases the data sets of every procedure */
  printf("released all data sets\n");
  tp_context_close(record);
  dlclose(module);
  printf(failed ? "minimal host: FAILED\n" : "minimal host: ok\n");
  return failed;
}
