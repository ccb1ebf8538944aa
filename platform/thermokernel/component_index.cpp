// TK_ComponentIdToIndex: a component's host position from its id.
#include <string>

#include "thermokernel/contexts.h"
#include "thermokernel/print_sink.h"
#include "thermokernel/text_field.h"
#include "thermoplatform/platform.h"

extern "C" void TK_ComponentIdToIndex(const char* id, const int64_t* host_call_record, int64_t* index, int64_t* status,
                                      int64_t id_length) {
  // Host positions start at 1, so the 0 written here up front marks "not found" on both failure
  // paths.
  if (index != nullptr) *index = 0;
  const tp::Context* c = host_call_record == nullptr ? nullptr : tp::context_by_record(*host_call_record);
  const std::string wanted(tp::field_text(id, id_length));
  if (c == nullptr) {
    tp::print_format("TK_ComponentIdToIndex-F-no open property context for component %s", wanted.c_str());
    if (status != nullptr) *status = TP_STATUS_FAILED;
    return;
  }
  // An unknown id gives a null record here; the loop below is then skipped and control falls
  // through to the "not in the property context" message.
  const tp::ComponentRecord* r = tp::find_component(wanted);
  for (int64_t h = 1; r != nullptr && h <= c->n; ++h) {
    // Records are compared by address: the context stored the pointers that find_component
    // returned when it was opened. Going through kernel_number turns host position h into its
    // kernel component, so h itself is the answer.
    if (tp::kernel_component(*c, c->kernel_number[static_cast<size_t>(h - 1)]) == r) {
      if (index != nullptr) *index = h;
      if (status != nullptr) *status = TP_STATUS_OK;
      return;
    }
  }
  tp::print_format("TK_ComponentIdToIndex-F-component %s is not in the property context", wanted.c_str());
  if (status != nullptr) *status = TP_STATUS_FAILED;
}
