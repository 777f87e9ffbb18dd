// A thrown C++ object together with its dynamic type: what the pipeline knows about the
// exception it handles.
#ifndef REPORTER_CAPTURE_EXCEPTION_OBJECT_H_
#define REPORTER_CAPTURE_EXCEPTION_OBJECT_H_

#include <string>
#include <string_view>
#include <typeinfo>

namespace zentralog {

struct ExceptionObject {
  void* object = nullptr;
  const std::type_info* type = nullptr;

  // A readable object whose type is known.
  bool isValid() const { return object != nullptr && type != nullptr; }
  // Valid, and no class of its chain is named "EAbort".
  bool isManageable() const;
  // Whether the type or one of its bases is named `name` (unqualified, compared as text).
  bool descendsFrom(std::string_view name) const;
  // The class name without namespaces ("EAccessViolation"), else the demangled type name;
  // empty for an invalid object.
  std::string className() const;
  // `what()` of a std::exception, else empty.
  std::string message() const;
  // The class name as a report gives it: "Unknown exception type" for an invalid object.
  std::string reportedClassName() const;
  // The message as a report gives it: `what()` of a std::exception, "Unknown error message."
  // for any other object (`throw 42;`, a plain struct) and for an invalid one.
  std::string reportedMessage() const;
  // Replaces the message of an object whose class descends from std::runtime_error,
  // std::logic_error or EExternal (whose fixed buffer cuts it); the rest of the object is
  // left alone. False for other classes, whose message cannot be changed. Must not run
  // while another thread reads the message.
  bool replaceMessage(const std::string& text) const;
};

// The exception the calling thread is handling inside a catch block; invalid outside one.
ExceptionObject caughtException();

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_EXCEPTION_OBJECT_H_
