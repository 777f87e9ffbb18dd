// The unwinder's lookup of the frame description (FDE) that covers a code address, which
// libgcc exports without declaring it in a public header.
#ifndef REPORTER_CAPTURE_UNWINDER_LOOKUP_H_
#define REPORTER_CAPTURE_UNWINDER_LOOKUP_H_

struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};

// The FDE covering `pc`, or null; fills `bases`. Takes the loader's lock on a cache miss.
extern "C" const void* _Unwind_Find_FDE(void* pc, struct dwarf_eh_bases* bases);

#endif  // REPORTER_CAPTURE_UNWINDER_LOOKUP_H_
