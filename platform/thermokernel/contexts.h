// Property contexts as the platform's components see them (private to the platform library).
// A context is opened by a host (thermoplatform/context.h) and found again by its host call
// record, by its number (h1, property-option word 6) or as the current context (the latest
// TK_SetupCall).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "thermodata/component_table.h"

namespace tp {

struct Context {
  int64_t number = 0;       // 1, 2, ...; kernel settings word 1 (h1) and property-option word 6
  int64_t call_record = 0;  // the host's 8-byte call record
  int64_t n = 0;            // component count
  // Index k - 1 of these vectors belongs to kernel component k.
  std::vector<const ComponentRecord*> kernel_components;
  std::vector<int64_t> host_position;  // host position (1-based) of kernel component k
  std::vector<int64_t> flags;          // TP_FLAG_* bits of kernel component k
  // Index h - 1 belongs to host position h.
  std::vector<int64_t> kernel_number;  // kernel component number of host component h
  int64_t method = 0;                  // TK_METHOD_IDEAL or TK_METHOD_PENG_ROB
  int64_t free_water_method = 0;       // TK_METHOD_STEAM or TK_METHOD_NONE
  int64_t water = 0;                   // water's kernel component number, 0 if none
  // Store blocks owned by the context (handles), found again by TK_SetupCall.
  int64_t settings_handle = 0, list_handle = 0, map_handle = 0, flags_handle = 0, mw_handle = 0,
          options_handle = 0, work_handle = 0, flash_handle = 0;
};

// Words of each TK_FLASH_OFFSETS vector for n components.
constexpr int64_t flash_vector_words(int64_t n) { return 3 * n + 10; }

// nullptr when no open context matches.
const Context* context_by_record(int64_t call_record);
const Context* context_by_number(int64_t number);
const Context* current_context();

// Makes the context with this number the current one (TK_SetupCall).
void set_current_context(int64_t number);

// The database record of kernel component k of the context; nullptr when k is outside 1..n.
const ComponentRecord* kernel_component(const Context& context, int64_t k);

// Writes text, NUL-terminated and truncated to fit, into a host's message buffer (nothing when
// message is null or size 0).
void write_message(char* message, size_t size, const std::string& text);

}  // namespace tp
