// Diagnostic prints of inputs, scalars and per-component vectors, and component names.
#include <string>
#include <string_view>

#include "thermokernel/contexts.h"
#include "thermokernel/print_sink.h"
#include "thermokernel/text_field.h"
#include "thermoplatform/platform.h"

namespace {

constexpr std::string_view kUnknownName = "?";

// The id of a kernel component number in the current context.
std::string_view component_name(int64_t kernel_number) {
  const tp::Context* c = tp::current_context();
  const tp::ComponentRecord* r = c == nullptr ? nullptr : tp::kernel_component(*c, kernel_number);
  return r == nullptr ? kUnknownName : std::string_view(r->id);
}

// Name of the component at host position h of a count-long host-order vector: the kernel
// component that the map sends there, or, when none does (a vector shorter than the context,
// such as the single water entry of a free-water call), the h-th entry of the component list.
std::string_view host_entry_name(const int64_t* components, const int64_t* map, int64_t count, int64_t h) {
  if (components == nullptr) return kUnknownName;
  for (int64_t k = 1; map != nullptr && k <= count; ++k)
    if (map[k - 1] == h) return component_name(components[k - 1]);
  return component_name(components[h - 1]);
}

void print_host_vector(std::string_view label, std::string_view name, const int64_t* components, const int64_t* map,
                       const double* vector, int64_t count) {
  for (int64_t h = 1; vector != nullptr && h <= count; ++h) {
    const std::string id(host_entry_name(components, map, count, h));
    tp::print_format("%.*s: %.*s %-8s = %.10g", static_cast<int>(label.size()), label.data(),
                     static_cast<int>(name.size()), name.data(), id.c_str(), vector[h - 1]);
  }
}

}  // namespace

extern "C" void TK_PrintInputs(const char* label, const int64_t* phase_code, const double* T_host, const double* P_host,
                               const int64_t* components, const int64_t* map, const double* composition,
                               const int64_t* count, int64_t label_length) {
  const std::string_view l = tp::field_text(label, label_length);
  const int n = static_cast<int>(l.size());
  tp::print_format("%.*s: phase code = %lld", n, l.data(), static_cast<long long>(phase_code ? *phase_code : 0));
  if (T_host != nullptr) tp::print_format("%.*s: temperature = %.10g", n, l.data(), *T_host);
  if (P_host != nullptr) tp::print_format("%.*s: pressure = %.10g", n, l.data(), *P_host);
  const int64_t c = count == nullptr ? 0 : *count;
  tp::print_format("%.*s: components = %lld", n, l.data(), static_cast<long long>(c));
  print_host_vector(l, "composition", components, map, composition, c);
}

extern "C" void TK_PrintScalar(const char* label, const char* name, const double* value, int64_t label_length,
                               int64_t name_length) {
  const std::string_view l = tp::field_text(label, label_length), m = tp::field_text(name, name_length);
  tp::print_format("%.*s: %.*s = %.10g", static_cast<int>(l.size()), l.data(), static_cast<int>(m.size()), m.data(),
                   value == nullptr ? 0.0 : *value);
}

extern "C" void TK_PrintVector(const char* label, const int64_t* components, const int64_t* map, const char* name,
                               const double* vector, const int64_t* count, int64_t label_length, int64_t name_length) {
  print_host_vector(tp::field_text(label, label_length), tp::field_text(name, name_length), components, map, vector,
                    count == nullptr ? 0 : *count);
}

extern "C" void TK_GetComponentInfo(const int64_t* component, char* name, int64_t name_length) {
  tp::fill_field(name, name_length, component == nullptr ? kUnknownName : component_name(*component));
}
