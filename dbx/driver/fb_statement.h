// One prepared DSQL statement with its parameter and result buffers.
#ifndef DBX_DRIVER_FB_STATEMENT_H_
#define DBX_DRIVER_FB_STATEMENT_H_

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbx/driver/dbx_driver.h"

namespace dbx::driver {

class FbTransaction;

// Prepared and described in the constructor, dropped in the destructor; must be destroyed
// before its transaction ends. Failures raise DriverFailure.
class FbStatement {
 public:
  FbStatement(FbTransaction& transaction, const char* sql);
  ~FbStatement();
  FbStatement(const FbStatement&) = delete;
  FbStatement& operator=(const FbStatement&) = delete;

  int parameterCount() const { return parameters_->sqld; }
  // Binds a copy of value to parameter index for the following executes.
  void bind(int index, const DbxValue& value);

  int columnCount() const { return columns_->sqld; }
  DbxColumn describeColumn(int index) const;

  // Executes; a select opens its cursor (closing one left open).
  void execute();
  // Rows inserted, updated or deleted by the last execute.
  int64_t rowsAffected();
  // Fetches the next row; false at the end of the result.
  bool fetch();
  // A value of the fetched row; pointers stay valid until the next fetch or execute.
  DbxValue columnValue(int index);
  void closeCursor();

 private:
  struct Sqlda {
    std::unique_ptr<char[]> memory;
    XSQLDA* operator->() const { return reinterpret_cast<XSQLDA*>(memory.get()); }
    XSQLDA* get() const { return reinterpret_cast<XSQLDA*>(memory.get()); }
  };
  struct Parameter {
    std::string bytes;
    int64_t integer = 0;
    double floating = 0;
    short indicator = 0;
  };

  static Sqlda allocateSqlda(int count);
  void describe();
  void allocateColumnBuffers();
  XSQLVAR& checkedVar(const Sqlda& sqlda, int index) const;
  DbxValue textValue(const XSQLVAR& var);
  DbxValue blobValue(int index, const XSQLVAR& var);
  DbxValue dateTimeValue(int index, const XSQLVAR& var);
  std::string requestInfo(char item, size_t capacity);

  FbTransaction& transaction_;
  isc_stmt_handle handle_ = 0;
  bool isSelect_ = false;
  bool cursorOpen_ = false;
  Sqlda parameters_;
  Sqlda columns_;
  std::vector<Parameter> parameterValues_;
  std::vector<int64_t> columnBuffer_;  // 8-byte aligned storage for every column
  std::vector<short> indicators_;
  std::vector<std::string> names_;
  std::vector<std::string> relations_;
  std::vector<std::string> scratch_;  // per-column text of blobs and dates
};

}  // namespace dbx::driver

#endif  // DBX_DRIVER_FB_STATEMENT_H_
