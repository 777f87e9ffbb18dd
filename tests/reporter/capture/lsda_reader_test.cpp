// Exception tables built by hand: the reader's verdict for each kind of entry.
#include "reporter/capture/lsda_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zentralog {
namespace {

// Function start that the call-site offsets are relative to: a site with start 0x10 and length
// 0x20 covers addresses 0x1010 up to, but not including, 0x1030.
constexpr uintptr_t kRegionStart = 0x1000;

// One call-site record; start, length and landing pad are offsets from kRegionStart, and a landing
// pad of 0 means the range has none.
struct CallSite {
  uint64_t start;
  uint64_t length;
  uint64_t landingPad;
  uint64_t action;  // 1-based offset into the action table, 0 for none
};

// Unsigned LEB128 holds seven bits per byte, low group first, with the top bit set on every byte
// but the last: 300 becomes 0xac 0x02, and 0 still writes one byte.
void appendUleb(std::vector<uint8_t>& out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7f;
    value >>= 7;
    out.push_back(value != 0 ? byte | 0x80 : byte);
  } while (value != 0);
}

void appendSleb(std::vector<uint8_t>& out, int64_t value) {
  for (;;) {
    const uint8_t byte = value & 0x7f;
    value >>= 7;
    // Stops once the shifted value holds only sign bits and bit 6 of the last byte agrees with
    // that sign, so the reader sign-extends correctly: -1 gives the single byte 0x7f, while 64
    // needs 0xc0 0x00.
    const bool done = (value == 0 && !(byte & 0x40)) || (value == -1 && (byte & 0x40));
    out.push_back(done ? byte : byte | 0x80);
    if (done) {
      return;
    }
  }
}

// Builds a table with ULEB128 call sites and absolute type pointers, as g++ lays it out:
// header, call-site table, action table, type table ending at its base.
std::vector<uint8_t> buildLsda(const std::vector<CallSite>& callSites,
                               const std::vector<uint8_t>& actions,
                               const std::vector<const std::type_info*>& types,
                               const std::vector<uint8_t>& specLists = {},
                               uint8_t typeEncoding = 0x00) {
  std::vector<uint8_t> sites;
  for (const CallSite& site : callSites) {
    appendUleb(sites, site.start);
    appendUleb(sites, site.length);
    appendUleb(sites, site.landingPad);
    appendUleb(sites, site.action);
  }
  // The call-site table's byte length comes first, itself as ULEB128, so the table is encoded
  // before the header can be written.
  std::vector<uint8_t> siteLength;
  appendUleb(siteLength, sites.size());

  // The header starts with 0xff, which omits the landing-pad base so pads count from the region
  // start, then the type-table encoding (0x00 by default; the data-relative case passes 0x30).
  std::vector<uint8_t> out{0xff, typeEncoding};
  const size_t typeBytes = types.size() * sizeof(uintptr_t);
  // The type-table offset counts from just after this field to the type base. For one site with
  // action 1 and one type on a 64-bit target, that is 1 + 1 + 4 + 2 + 8 = 16.
  appendUleb(out, 1 + siteLength.size() + sites.size() + actions.size() + typeBytes);
  // Call-site encoding ULEB128, matching the appendUleb calls above.
  out.push_back(0x01);
  out.insert(out.end(), siteLength.begin(), siteLength.end());
  out.insert(out.end(), sites.begin(), sites.end());
  out.insert(out.end(), actions.begin(), actions.end());
  // Written last to first because filter N selects the Nth pointer counting back from the type
  // base, so types[0] answers filter 1; a null entry stands for catch (...).
  for (auto type = types.rbegin(); type != types.rend(); ++type) {
    uint8_t bytes[sizeof(uintptr_t)];
    const auto value = reinterpret_cast<uintptr_t>(*type);
    std::memcpy(bytes, &value, sizeof value);
    out.insert(out.end(), bytes, bytes + sizeof bytes);
  }
  // Exception-specification lists sit past the type base: filter -1 reads from their first byte,
  // and {1, 0} lists type 1 and then ends with 0.
  out.insert(out.end(), specLists.begin(), specLists.end());
  return out;
}

// An action chain: each record is (filter, displacement to the next record or 0).
std::vector<uint8_t> actionChain(const std::vector<int64_t>& filters) {
  // actionChain({0, 1, 2}) yields 00 01 01 01 02 00: a cleanup, then filters 1 and 2, with the
  // last record ending the chain.
  std::vector<uint8_t> out;
  for (size_t i = 0; i < filters.size(); ++i) {
    appendSleb(out, filters[i]);
    // Every record here is two bytes, so the next record starts one byte after the
    // displacement field.
    appendSleb(out, i + 1 < filters.size() ? 1 : 0);
  }
  return out;
}

// Polymorphic base for the pointer-to-base case, where a thrown Derived* must match a Base*
// clause.
struct Base {
  virtual ~Base() = default;
};
struct Derived : Base {};

TEST(LsdaReader, ClassifiesEntries) {
  const std::runtime_error runtimeError("x");
  const std::range_error rangeError("x");
  const std::logic_error logicError("x");
  Derived derived;
  // Here the thrown object is the pointer itself, so that case passes its address,
  // &derivedPointer, as the exception.
  Derived* derivedPointer = &derived;

  // Covers 0x1010 to 0x102f with a landing pad, and its action points at the first record of
  // whatever chain the case supplies.
  const std::vector<CallSite> oneSite = {{0x10, 0x20, 0x40, 1}};
  struct Case {
    const char* name;
    std::vector<uint8_t> lsda;
    uintptr_t ip;
    const std::type_info& thrownType;
    const void* thrown;
    LsdaFrameVerdict expected;
  } cases[] = {
      {"no landing pad", buildLsda({{0x10, 0x20, 0, 0}}, {}, {}), 0x1015, typeid(runtimeError),
       &runtimeError, LsdaFrameVerdict::kPasses},
      {"cleanup only", buildLsda({{0x10, 0x20, 0x40, 0}}, {}, {}), 0x1015, typeid(runtimeError),
       &runtimeError, LsdaFrameVerdict::kPasses},
      {"before every call site", buildLsda(oneSite, actionChain({1}), {nullptr}), 0x1005,
       typeid(runtimeError), &runtimeError, LsdaFrameVerdict::kTerminate},
      {"after every call site", buildLsda(oneSite, actionChain({1}), {nullptr}), 0x1030,
       typeid(runtimeError), &runtimeError, LsdaFrameVerdict::kTerminate},
      {"empty call-site table (noexcept)", buildLsda({}, {}, {}), 0x1015, typeid(runtimeError),
       &runtimeError, LsdaFrameVerdict::kTerminate},
      {"catch (...)", buildLsda(oneSite, actionChain({1}), {nullptr}), 0x1010, typeid(runtimeError),
       &runtimeError, LsdaFrameVerdict::kCatchAll},
      {"base class clause", buildLsda(oneSite, actionChain({1}), {&typeid(std::runtime_error)}),
       0x102f, typeid(rangeError), &rangeError, LsdaFrameVerdict::kCatchByClass},
      {"unrelated class clause", buildLsda(oneSite, actionChain({1}), {&typeid(std::logic_error)}),
       0x1015, typeid(runtimeError), &runtimeError, LsdaFrameVerdict::kPasses},
      {"second clause of a chain",
       buildLsda(oneSite, actionChain({0, 1, 2}),
                 {&typeid(std::logic_error), &typeid(std::runtime_error)}),
       0x1015, typeid(runtimeError), &runtimeError, LsdaFrameVerdict::kCatchByClass},
      {"pointer to base clause", buildLsda(oneSite, actionChain({1}), {&typeid(Base*)}), 0x1015,
       typeid(derivedPointer), &derivedPointer, LsdaFrameVerdict::kCatchByClass},
      {"specification allows",
       buildLsda(oneSite, actionChain({-1}), {&typeid(std::runtime_error)}, {1, 0}), 0x1015,
       typeid(rangeError), &rangeError, LsdaFrameVerdict::kPasses},
      {"specification rejects",
       buildLsda(oneSite, actionChain({-1}), {&typeid(std::runtime_error)}, {1, 0}), 0x1015,
       typeid(logicError), &logicError, LsdaFrameVerdict::kTerminate},
      {"data-relative types",
       buildLsda(oneSite, actionChain({1}), {&typeid(std::runtime_error)}, {}, 0x30), 0x1015,
       typeid(runtimeError), &runtimeError, LsdaFrameVerdict::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader takes a mutable pointer to the thrown object, while the cases hold const ones.
    EXPECT_EQ(classifyLsdaFrame(c.lsda.data(), kRegionStart, c.ip, c.thrownType,
                                const_cast<void*>(c.thrown)),
              c.expected);
  }
}

}  // namespace
}  // namespace zentralog
