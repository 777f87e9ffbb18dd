// The warnings a delivery recorded through its failure sink, as the pipeline words them.
#ifndef TESTS_REPORTER_SEND_RECORDED_FAILURES_H_
#define TESTS_REPORTER_SEND_RECORDED_FAILURES_H_

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "reporter/send/delivery_failures.h"

namespace zentralog {

// "[section] message" for a failure, the message itself for a warning.
struct RecordedFailures {
  std::vector<std::string> warnings;
  TDeliveryFailures sink() {
    TDeliveryFailures failures;
    failures.warning = [this](TZentraLogErrorCode, std::string_view message) {
      warnings.emplace_back(message);
    };
    failures.sectionFailure = [this](TZentraLogErrorCode, std::string_view section) {
      try {
        throw;
      } catch (const std::exception& failure) {
        warnings.push_back("[" + std::string(section) + "] " + failure.what());
      } catch (...) {
        warnings.push_back("General '" + std::string(section) + "' error.");
      }
    };
    return failures;
  }
};

}  // namespace zentralog

#endif  // TESTS_REPORTER_SEND_RECORDED_FAILURES_H_
