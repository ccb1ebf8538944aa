// The phase option of the rigorous stage procedures: a text whose first 19 characters
// "Vapor-Liquid-Liquid" ask for three-phase K-values.
#pragma once

#include <cstdint>

namespace lp::stage {

// Characters of the option that are read.
inline constexpr int64_t kPhaseOptionRead = 19;

bool asks_for_three_phases(const char* option, int64_t length);

// For the life of the object, property-option word 5 (the phase set) says vapour-liquid-liquid
// when the option asks for it; the word's previous value is put back on destruction, so every
// way out of the K-value call restores it. Does nothing for any other option.
class ThreePhaseSelection {
 public:
  ThreePhaseSelection(const char* option, int64_t length, int64_t option_record_offset);
  ~ThreePhaseSelection();
  ThreePhaseSelection(const ThreePhaseSelection&) = delete;
  ThreePhaseSelection& operator=(const ThreePhaseSelection&) = delete;

 private:
  int64_t offset_ = 0;  // offset of the record, 0 when nothing was changed
  int64_t saved_ = 0;
};

}  // namespace lp::stage
