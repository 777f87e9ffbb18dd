// The address space kept in reserve for handling an exception when memory runs short.
#ifndef REPORTER_PIPELINE_ADDRESS_SPACE_RESERVE_H_
#define REPORTER_PIPELINE_ADDRESS_SPACE_RESERVE_H_

namespace zentralog {

// Reserves 16 MiB of address space without access (nothing happens when that fails);
// releases it again. Thread-safe.
void reserveAddressSpace();
void releaseAddressSpace();

}  // namespace zentralog

#endif  // REPORTER_PIPELINE_ADDRESS_SPACE_RESERVE_H_
