// Runs a check on a case's flowsheet built in each mode (local, then rigorous), with the mode named
// in any failure.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "app/session.h"
#include "flowsheet/flowsheet.h"

namespace lpsim::test {

template <class Check>
void in_both_modes(Session& session, const Case& c, Check&& check) {
  for (const Mode mode : {Mode::local, Mode::rigorous}) {
    SCOPED_TRACE(mode == Mode::local ? "local" : "rigorous");
    const std::unique_ptr<PropertyProvider> props = session.provider(mode);
    Flowsheet f;
    build_flowsheet(c, *props, f);
    check(f, *props, mode);
  }
}

}  // namespace lpsim::test
