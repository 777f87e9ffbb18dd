// Which personality routine handles a frame: only frames of the C++ personality read
// their exception tables as C++ handler tables.
#ifndef REPORTER_CAPTURE_FRAME_PERSONALITY_H_
#define REPORTER_CAPTURE_FRAME_PERSONALITY_H_

#include <unwind.h>

#include <cstdint>

// The C++ personality routine: the program's own definition where it links the
// interposing definitions, else the C++ library's.
extern "C" _Unwind_Reason_Code __gxx_personality_v0(int, _Unwind_Action, _Unwind_Exception_Class,
                                                    _Unwind_Exception*, _Unwind_Context*);

namespace zentralog {

// True when the frame description covering `ip` names the C++ personality routine.
// False for other personalities (C cleanups, other languages), for code without frame
// description, and for descriptions this reader does not take apart. Reads the unwind
// tables only; signal-safe.
bool usesCxxPersonality(uintptr_t ip);

}  // namespace zentralog

#endif  // REPORTER_CAPTURE_FRAME_PERSONALITY_H_
