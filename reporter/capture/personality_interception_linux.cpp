// The program's own definition of the C++ personality routine. Every frame description
// of the process that names the C++ personality reaches it (the modules' personality
// pointers are bound to the program's definition, modules loaded later included), so the
// unwinder's own search for a handler tells the raise-time check which frame takes the
// exception, without a second walk of the frames. It forwards to the library's
// definition, found lazily with dlsym(RTLD_NEXT).

#include <unwind.h>

#include <atomic>

#include "reporter/capture/frame_personality.h"
#include "reporter/capture/raise_check.h"
#include "reporter/capture/real_function_linux.h"

namespace {

using Personality = _Unwind_Reason_Code (*)(int, _Unwind_Action, _Unwind_Exception_Class,
                                            _Unwind_Exception*, _Unwind_Context*);

std::atomic<Personality> g_personality{nullptr};

}  // namespace

extern "C" _Unwind_Reason_Code __gxx_personality_v0(int version, _Unwind_Action actions,
                                                    _Unwind_Exception_Class exceptionClass,
                                                    _Unwind_Exception* header,
                                                    _Unwind_Context* context) {
  const _Unwind_Reason_Code answer = zentralog::realFunction(g_personality, "__gxx_personality_v0")(
      version, actions, exceptionClass, header, context);
  if ((actions & _UA_SEARCH_PHASE) != 0 && answer == _URC_HANDLER_FOUND) {
    zentralog::judgeSearchHandler(header, context);
  }
  return answer;
}
