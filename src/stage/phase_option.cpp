#include "stage/phase_option.h"

#include <cstring>

#include "thermoplatform/platform.h"

namespace lp::stage {
namespace {

constexpr char kThreePhases[] = "Vapor-Liquid-Liquid";
static_assert(sizeof kThreePhases - 1 == kPhaseOptionRead);
constexpr int64_t kPhaseSetWord = 5;

}  // namespace

bool asks_for_three_phases(const char* option, int64_t length) {
  return option != nullptr && length >= kPhaseOptionRead &&
         std::memcmp(option, kThreePhases, kPhaseOptionRead) == 0;
}

ThreePhaseSelection::ThreePhaseSelection(const char* option, int64_t length, int64_t option_record_offset) {
  if (option_record_offset < 1 || !asks_for_three_phases(option, length)) return;
  // The store may move while the platform works, so the word is found again from its offset.
  saved_ = *HS_Int(option_record_offset + kPhaseSetWord);
  *HS_Int(option_record_offset + kPhaseSetWord) = TK_PHASES_VLL;
  offset_ = option_record_offset;
}

ThreePhaseSelection::~ThreePhaseSelection() {
  if (offset_ > 0) *HS_Int(offset_ + kPhaseSetWord) = saved_;
}

}  // namespace lp::stage
