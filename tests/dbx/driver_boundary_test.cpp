// The driver's C interface: its function table, and every entry of it inside the boundary
// section that tells a stack walker where exceptions turn into result codes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "dbx/driver/dbx_driver.h"
#include "platform/elf_image.h"
#include "platform/mapped_file.h"

namespace {

// The test loads the built driver and gets its table through the entry point. It then parses the
// library file's ELF sections to find the boundary section's link-time address range.
TEST(FirebirdDriver, EntryPointsLieInTheBoundarySection) {
  void* library = dlopen(DBX_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto getDriver = reinterpret_cast<DbxGetDriverFunction>(dlsym(library, DBX_FIREBIRD_ENTRY_POINT));
  ASSERT_NE(getDriver, nullptr);
  // A version one past the compiled-in API version gets null instead of a table.
  EXPECT_EQ(getDriver(DBX_DRIVER_API_VERSION + 1), nullptr);
  const DbxDriverApi* api = getDriver(DBX_DRIVER_API_VERSION);
  ASSERT_NE(api, nullptr);
  // Firebird quotes identifiers with double quotes.
  EXPECT_EQ(api->quoteChar, '"');

  Dl_info info;
  // dladdr gives the path of the loaded file that holds the entry point, and its load base.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(getDriver), &info), 0);
  platform::MappedFile file;
  platform::ElfImage image;
  ASSERT_TRUE(file.open(info.dli_fname) && image.parse(file.bytes())) << info.dli_fname;
  const std::optional<platform::ElfSection> section = image.section(DBX_DRIVER_BOUNDARY_SECTION);
  ASSERT_TRUE(section && !section->bytes.empty()) << "no section " << DBX_DRIVER_BOUNDARY_SECTION;
  // This is one past the section's last byte, so the check below is a half-open range.
  const std::uint64_t sectionEnd = section->address + section->bytes.size();
  const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  // The entry point and the seventeen table functions listed here.
  const void* const entries[] = {
      reinterpret_cast<void*>(getDriver),
      reinterpret_cast<void*>(api->connect),
      reinterpret_cast<void*>(api->disconnect),
      reinterpret_cast<void*>(api->startTransaction),
      reinterpret_cast<void*>(api->commit),
      reinterpret_cast<void*>(api->rollback),
      reinterpret_cast<void*>(api->executeImmediate),
      reinterpret_cast<void*>(api->prepare),
      reinterpret_cast<void*>(api->freeStatement),
      reinterpret_cast<void*>(api->parameterCount),
      reinterpret_cast<void*>(api->bindParameter),
      reinterpret_cast<void*>(api->columnCount),
      reinterpret_cast<void*>(api->describeColumn),
      reinterpret_cast<void*>(api->execute),
      reinterpret_cast<void*>(api->rowsAffected),
      reinterpret_cast<void*>(api->fetch),
      reinterpret_cast<void*>(api->columnValue),
      reinterpret_cast<void*>(api->closeCursor),
  };
  for (const void* entry : entries) {
    // Subtracting the load base turns a run-time address into an offset comparable with the
    // section's address from the file.
    const uintptr_t address = reinterpret_cast<uintptr_t>(entry) - base;
    EXPECT_GE(address, section->address);
    EXPECT_LT(address, sectionEnd);
  }
}

// connect reports each failure by its return value and by DbxError. It never returns a connection.
// The three cases fail at different stages: parameter reading, loading the client library named by
// vendorLib, and opening the database.
TEST(FirebirdDriver, FailuresComeBackAsResultCodesWithText) {
  void* library = dlopen(DBX_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto getDriver = reinterpret_cast<DbxGetDriverFunction>(dlsym(library, DBX_FIREBIRD_ENTRY_POINT));
  const DbxDriverApi* api = getDriver(DBX_DRIVER_API_VERSION);
  struct Case {
    const char* vendorLib;
    const char* params;
    int code;
    const char* text;
  } const cases[] = {
      {"libfbclient.so.2", "DriverName=Interbase\nSQLDialect=9", DBX_ERROR_ARGUMENT,
       "bad connection parameter value: SQLDialect=9"},
      {"libnotthere.so.1", "DriverName=Interbase\nDatabase=/x.fdb", DBX_ERROR_CLIENT,
       "cannot load the database client library libnotthere.so.1"},
      {"libfbclient.so.2", "DriverName=Interbase\nDatabase=/no/such/dir/x.fdb", DBX_ERROR_DATABASE,
       "I/O error during \"open\" operation for file \"/no/such/dir/x.fdb\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    DbxConnection* connection = nullptr;
    // Zeroed, so the code and message checked below can only have come from connect.
    DbxError error{};
    EXPECT_EQ(api->connect(c.vendorLib, c.params, &connection, &error), c.code);
    EXPECT_EQ(error.code, c.code);
    // Only a substring is checked, since the client may add more text around it.
    EXPECT_NE(std::string(error.message).find(c.text), std::string::npos) << error.message;
    EXPECT_EQ(connection, nullptr);
  }
}

}  // namespace
