// Calls from two threads, and calls made from the host's objects during a call: the module runs
// one call at a time and refuses every call that overlaps it ("<entry>-F-Another call of the
// module is in progress ...", status 4), without touching anything. The tests hold in every
// interleaving of the threads; under ThreadSanitizer they also show that nothing races.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "params/exact_call.h"
#include "params/parameter_procedures.h"
#include "procif/dataset_store.h"
#include "rigorous/rigorous_fixture.h"

namespace lp::testing {
namespace {

using e2e::ExactCall;

const std::vector<std::string> kLight = {"PROPANE", "METHANE", "N-BUTANE", "ETHANE"};
const std::vector<double> kLightX = {0.45, 0.05, 0.40, 0.10};
constexpr const char* kOverlap = "-F-Another call of the module is in progress";
thread_local bool t_holder = false;  // the thread whose call waits in the options handler

// A sink that two threads may print to at once.
struct LockedSink final : MessageSink {
  std::mutex m;
  std::vector<std::string> lines;
  int ends = 0;
  void PrintLine(const char* text) override {
    const std::lock_guard<std::mutex> lock(m);
    lines.emplace_back(text);
  }
  void EndMessage(int32_t) override {
    const std::lock_guard<std::mutex> lock(m);
    ++ends;
  }
  int count(const std::string& text) {
    const std::lock_guard<std::mutex> lock(m);
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
};

// Answers the solver settings; before answering one code it may run a hook (on the calling thread).
struct HookedOptions final : ZRVOptionsHandler {
  int32_t hook_code = 0;
  std::function<void()> hook;
  int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char**) override {
    if (code == hook_code && hook) hook();
    *integer_value = (code == 30 || code == 38 || code == 37) ? 1 : 0;
    *real_value = (code == 33 || code == 34 || code == 36 || code == 42) ? 1e-5 : 0.0;
    return 0;
  }
};

// pKValues of data set `set` at (T, P), values and derivatives.
ExactCall k_values(double T, double P, double set, int64_t n) {
  ExactCall c;
  c.entry = &LM55IF_GPP0KX;
  c.real(T);
  c.real(P);
  c.real(set);
  c.integer(1);
  c.output(n, true);
  c.with_derivatives(n, 4);
  c.icall = LP_MODE_VALUES_AND_DERIVATIVES;
  return c;
}

class OverlappingCallsTest : public RigorousTest {
 protected:
  void SetUp() override {
    RigorousTest::SetUp();
    const DLLInitializationData host{3, &locked, &hooked, nullptr};
    ASSERT_EQ(WXInitialize(&host), 1);
  }
  // pFlash2_par's precall on the light system: data set `number`.
  ExactCall fit(const Context& c) {
    ExactCall call = e2e::exact_parameter_call(e2e::kParameterProcedures[0], c.record, -15.0, 11.0, kLightX);
    call.icall = LP_ICALL_PRECALL;
    EXPECT_EQ(call.call(), LP_STATUS_OK);
    return call;
  }
  LockedSink locked;
  HookedOptions hooked;
};

// One thread's call waits inside the options handler while another thread calls: every call of
// the second thread is refused in words and changes nothing; the first call then ends as it
// would have.
TEST_F(OverlappingCallsTest, CallsFromAnotherThreadDuringACallAreRefused) {
  Context c(kLight, "PENG-ROB");
  ExactCall first = fit(c);
  const datasets::StoreState& store = datasets::store();
  ExactCall reference = k_values(-15.0, 11.0, 1.0, c.n);
  ASSERT_EQ(reference.call(), 3);

  std::mutex m;
  std::condition_variable cv;
  bool waiting = false, done = false;
  hooked.hook_code = 30;  // the evaluation's prerequisite check
  hooked.hook = [&] {
    if (!t_holder) return;  // only the holding thread's call waits
    std::unique_lock<std::mutex> lock(m);
    waiting = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; });  // bounded: a fault fails, not hangs
  };
  ExactCall held = k_values(-15.0, 11.0, 1.0, c.n);
  std::thread holder([&] {
    t_holder = true;
    held.call();
  });

  std::vector<ExactCall> refused = {k_values(-15.0, 11.0, 1.0, c.n), first, first, first};
  refused[1].icall = LP_ICALL_PRECALL;
  refused[2].icall = LP_ICALL_NORMAL;
  refused[3].icall = LP_ICALL_RELEASE;
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return waiting; });
  }
  for (ExactCall& call : refused) {
    const std::vector<double> out = call.out, derivs = call.derivs, state = call.state;
    EXPECT_EQ(call.call(), LP_STATUS_FAILED);
    EXPECT_EQ(call.out, out);
    EXPECT_EQ(call.derivs, derivs);
    EXPECT_EQ(call.state, state);
  }
  EXPECT_EQ(store.count, 1);
  EXPECT_EQ(locked.count(std::string("LM55IF_GPP0KX") + kOverlap), 1);
  EXPECT_EQ(locked.count(std::string("LM55IF_GPL2PF") + kOverlap), 3);
  {
    const std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_all();
  holder.join();
  hooked.hook = nullptr;
  EXPECT_EQ(held.status, 3);
  EXPECT_EQ(held.out, reference.out);
  EXPECT_EQ(held.derivs, reference.derivs);
}

// Precalls in one thread while another evaluates an older data set: each call either runs alone
// and gives what it gives alone, or is refused in words. Which of them are refused depends on
// the interleaving; what each call does does not.
TEST_F(OverlappingCallsTest, PrecallsInOneThreadWhileAnotherEvaluates) {
  Context c(kLight, "PENG-ROB");
  ExactCall first = fit(c);
  ExactCall reference = k_values(-15.0, 11.0, 1.0, c.n);
  ASSERT_EQ(reference.call(), 3);
  constexpr int kCalls = 150;  // enough precalls to grow the store ten times over

  std::atomic<bool> go{false};
  std::vector<int64_t> precall_status, evaluation_status;
  std::vector<std::vector<double>> values;
  std::thread fitter([&] {
    while (!go.load()) std::this_thread::yield();
    for (int k = 0; k < kCalls; ++k) {
      ExactCall call = first;
      call.icall = LP_ICALL_PRECALL;
      precall_status.push_back(call.call());
    }
  });
  std::thread evaluator([&] {
    while (!go.load()) std::this_thread::yield();
    for (int k = 0; k < kCalls; ++k) {
      ExactCall call = k_values(-15.0, 11.0, 1.0, c.n);
      evaluation_status.push_back(call.call());
      if (call.status != LP_STATUS_FAILED) values.push_back(call.out);
    }
  });
  go = true;
  fitter.join();
  evaluator.join();

  int refused = 0, made = 0;
  for (int64_t s : precall_status) {
    EXPECT_TRUE(s == LP_STATUS_OK || s == LP_STATUS_FAILED) << s;
    refused += s == LP_STATUS_FAILED;
    made += s == LP_STATUS_OK;
  }
  for (int64_t s : evaluation_status) {
    EXPECT_TRUE(s == 3 || s == LP_STATUS_FAILED) << s;  // 3: the host's, left on success
    refused += s == LP_STATUS_FAILED;
  }
  for (const std::vector<double>& v : values) EXPECT_EQ(v, reference.out);
  EXPECT_EQ(datasets::store().count, 1 + made);
  EXPECT_EQ(locked.count(kOverlap), refused);
  ExactCall after = k_values(-15.0, 11.0, 1.0, c.n);
  EXPECT_EQ(after.call(), 3);
  EXPECT_EQ(after.out, reference.out);
}

// The sink and the options handler call back into the module during a call, on the calling
// thread: every nested call is refused in words and the running call ends as it would have.
TEST_F(OverlappingCallsTest, CallsFromTheHostsObjectsDuringACallAreRefused) {
  Context c(kLight, "PENG-ROB");
  ExactCall first = fit(c);
  ExactCall reference = k_values(-15.0, 11.0, 1.0, c.n);
  ASSERT_EQ(reference.call(), 3);
  std::vector<int64_t> nested;
  hooked.hook_code = 38;
  hooked.hook = [&] {
    ExactCall release = first;
    release.icall = LP_ICALL_RELEASE;
    nested.push_back(release.call());
    ExactCall again = k_values(-15.0, 11.0, 1.0, c.n);
    nested.push_back(again.call());
  };
  ExactCall call = k_values(-15.0, 11.0, 1.0, c.n);
  EXPECT_EQ(call.call(), 3);
  hooked.hook = nullptr;
  EXPECT_EQ(nested, (std::vector<int64_t>{LP_STATUS_FAILED, LP_STATUS_FAILED}));
  EXPECT_EQ(call.out, reference.out);
  EXPECT_EQ(datasets::store().count, 1);
  EXPECT_EQ(locked.count(kOverlap), 2);
}

}  // namespace
}  // namespace lp::testing
