// TK_SetupCall: hands a module call the context's blocks and fresh work vectors.
#include <algorithm>
#include <iterator>
#include <limits>

#include "thermokernel/contexts.h"
#include "thermokernel/print_sink.h"
#include "thermoplatform/platform.h"

// Points a module call at the blocks of the context its host call record names. The six outputs
// receive the located offsets of that context's blocks, and the two global tables receive the
// starts of the work vectors inside its work and flash blocks. The vectors are poisoned on each
// successful call, so no value survives from one call to the next. A failed call returns before it
// touches the tables or the current context.
int64_t TK_WORK_OFFSETS[TK_WORK_WORDS];
int64_t TK_FLASH_OFFSETS[TK_FLASH_WORDS];

namespace {

// Work vectors start every call as quiet NaN, so one read before it is written shows.
void poison_reals(int64_t offset, int64_t words) {
  std::fill(HS_Real(offset), HS_Real(offset) + words, std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

extern "C" void TK_SetupCall(const int64_t* host_call_record, int64_t* o1, int64_t* o2, int64_t* o3, int64_t* o4,
                             int64_t* o5, int64_t* o6, int64_t* status) {
  int64_t* outputs[] = {o1, o2, o3, o4, o5, o6};
  // Cleared before the checks, so a failed call leaves 0 in each output that was given.
  for (int64_t* o : outputs)
    if (o != nullptr) *o = 0;
  const tp::Context* c = host_call_record == nullptr ? nullptr : tp::context_by_record(*host_call_record);
  if (c == nullptr || std::find(std::begin(outputs), std::end(outputs), nullptr) != std::end(outputs)) {
    if (host_call_record == nullptr)
      tp::print_text("TK_SetupCall-F-no host call record given");
    else if (c == nullptr)
      tp::print_format("TK_SetupCall-F-host call record %lld names no open property context",
                       static_cast<long long>(*host_call_record));
    else
      tp::print_text("TK_SetupCall-F-an offset output is missing");
    if (status != nullptr) *status = TP_STATUS_FAILED;
    return;
  }
  const int64_t handles[] = {c->settings_handle, c->list_handle,  c->map_handle,
                             c->flags_handle,    c->mw_handle,    c->options_handle};
  // Handles and outputs pair up by position, so both lists must keep the same order.
  for (size_t k = 0; k < std::size(handles); ++k) *outputs[k] = HS_Locate(&handles[k]);

  const int64_t n = c->n;
  const int64_t work = HS_Locate(&c->work_handle);
  // Vectors lie end to end, n words each: with work = 100 and n = 3 they start at 100, 103, 106.
  for (int64_t w = 0; w < TK_WORK_WORDS; ++w) TK_WORK_OFFSETS[w] = work + w * n;
  poison_reals(work, TK_WORK_WORDS * n);
  const int64_t flash = HS_Locate(&c->flash_handle);
  const int64_t flash_words = tp::flash_vector_words(n);
  for (int64_t w = 0; w < TK_FLASH_WORDS; ++w) TK_FLASH_OFFSETS[w] = flash + w * flash_words;
  poison_reals(flash, TK_FLASH_WORDS * flash_words);

  // One below the mw block's offset, so adding a 1-based component number gives its entry.
  HS_OFFSETS[305] = *o5 - 1;
  HS_NCOMP = n;
  tp::set_current_context(c->number);
}
