// Component positions for the data-set stage relations. The host calls them once per component
// and stage on every iteration, always with the same identifiers; the platform's lookup is asked
// once per context and identifier, and its answer kept until the host passes another context.
#pragma once

#include <cstdint>

namespace lp::stage {

// The component's position in the context's host order, with *status 1; or, when the platform
// does not know the context or the component, what its lookup gave (it has reported why). The
// identifier is a field of id_length characters, compared byte for byte, so a differently
// spelled identifier is looked up (and kept) on its own.
int64_t component_position(const char* id, int64_t id_length, const int64_t* host_call_record, int64_t* status);

// Forgets every kept position, as in a freshly loaded module.
void reset_component_positions();

}  // namespace lp::stage
