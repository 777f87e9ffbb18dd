// Opening the cached specification list over 100,000 rows, against a bare ISC fetch of the
// same statement through libfbclient. Figure: BM_OpenEspecificacoes_ClientDataSet time over
// BM_OpenEspecificacoes_BareIscFetch time (CPU time of the median; the real time carries the
// engine's sort files and the machine's other work); goal at most 1.1. The list's connection
// is the program's, with its check for a lost attachment before every statement.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ibase.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbx/client_data_set.h"
#include "dbx/data_set_provider.h"
#include "dbx/database_error.h"
#include "dbx/sql_connection.h"
#include "dbx/sql_data_set.h"

namespace {

// Row count the database is filled with; each benchmark checks its last fetch against it and
// reports an error when the counts differ.
constexpr int kRows = 100000;
// Both benchmarks run this statement, so the engine's sort of all kRows rows by ENSAIO, then
// ESPECIFICACAO, weighs on each open alike.
const char kSelect[] =
    "select CODIGOESPEC, ENSAIO, ESPECIFICACAO from ESPECIFICACOES order by ENSAIO, "
    "ESPECIFICACAO";

// The benchmark's database: a private folder (also the engine's lock folder) holding a file
// with kRows specifications. Built once per run; empty path when that failed.
class BenchDatabase {
 public:
  // A function-local static is built at the first call only, so the database is created once per
  // run. Later calls get the same object, so a failed build is not retried.
  static const BenchDatabase& instance() {
    static const BenchDatabase database;
    return database;
  }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  // The XXXXXX template makes QTemporaryDir create a unique folder, removed when the static is
  // destroyed at exit. FIREBIRD_LOCK is set before any attach so that the engine keeps its lock
  // files there.
  BenchDatabase() : folder_(QDir::tempPath() + "/dbx-bench-XXXXXX") {
    const std::string folder = folder_.path().toStdString();
    setenv("FIREBIRD_LOCK", folder.c_str(), /*overwrite=*/1);
    const std::string file = folder + "/bench.fdb";
    // isql-fb reads the script from its standard input. -b makes it stop at the first failing
    // statement with a nonzero exit, and -ch UTF8 lets the accented literals reach the table as
    // UTF-8.
    const std::string command = "isql-fb -q -b -ch UTF8 -user SYSDBA >/dev/null";
    FILE* isql = popen(command.c_str(), "w");
    if (isql == nullptr) {
      error_ = "cannot run isql-fb";
      return;
    }
    // SET TERM lets the semicolons inside EXECUTE BLOCK stay part of it. MOD gives 40 distinct
    // ENSAIO values, so ties in the sort fall to ESPECIFICACAO. For example, I = 41 gives 'Ensaio
    // de aderência nº 1' and 'Especificação: entre 41 e 46 unidades, método interno MI-41'.
    std::fprintf(isql,
                 "CREATE DATABASE '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
                 "CREATE TABLE ESPECIFICACOES (CODIGOESPEC INTEGER NOT NULL PRIMARY KEY,"
                 " ENSAIO VARCHAR(100), ESPECIFICACAO VARCHAR(250));\n"
                 "SET TERM ^;\n"
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                 "  WHILE (I <= %d) DO BEGIN\n"
                 "    INSERT INTO ESPECIFICACOES VALUES (:I, 'Ensaio de aderência nº ' ||"
                 " MOD(:I, 40), 'Especificação: entre ' || :I || ' e ' || (:I + 5) ||"
                 " ' unidades, método interno MI-' || MOD(:I, 60));\n"
                 "    I = I + 1;\n"
                 "  END\n"
                 "END^\n"
                 "SET TERM ;^\n"
                 "COMMIT;\n",
                 file.c_str(), kRows);
    // pclose gives the shell's wait status; any nonzero value leaves path_ empty, which both
    // benchmarks test.
    if (pclose(isql) != 0) {
      error_ = "isql-fb could not build the benchmark database";
      return;
    }
    path_ = file;
  }

  QTemporaryDir folder_;
  std::string path_;
  std::string error_;
};

// The handful of ISC functions the reference fetch needs, straight from libfbclient.
struct IscFunctions {
  // Typed from the ibase.h declarations, so each call is checked against the header while the
  // library itself is only opened at run time.
  decltype(&isc_attach_database) attach;
  decltype(&isc_detach_database) detach;
  decltype(&isc_start_transaction) start;
  decltype(&isc_commit_transaction) commit;
  decltype(&isc_dsql_allocate_statement) allocate;
  decltype(&isc_dsql_prepare) prepare;
  decltype(&isc_dsql_execute) execute;
  decltype(&isc_dsql_fetch) fetch;
  decltype(&isc_dsql_free_statement) free;

  // RTLD_NOW resolves every symbol at once. Returns true only when all nine were found.
  bool load() {
    void* library = dlopen("libfbclient.so.2", RTLD_NOW);
    if (library == nullptr)
      return false;
    attach = reinterpret_cast<decltype(attach)>(dlsym(library, "isc_attach_database"));
    detach = reinterpret_cast<decltype(detach)>(dlsym(library, "isc_detach_database"));
    start = reinterpret_cast<decltype(start)>(dlsym(library, "isc_start_transaction"));
    commit = reinterpret_cast<decltype(commit)>(dlsym(library, "isc_commit_transaction"));
    allocate = reinterpret_cast<decltype(allocate)>(dlsym(library, "isc_dsql_allocate_statement"));
    prepare = reinterpret_cast<decltype(prepare)>(dlsym(library, "isc_dsql_prepare"));
    execute = reinterpret_cast<decltype(execute)>(dlsym(library, "isc_dsql_execute"));
    fetch = reinterpret_cast<decltype(fetch)>(dlsym(library, "isc_dsql_fetch"));
    free = reinterpret_cast<decltype(free)>(dlsym(library, "isc_dsql_free_statement"));
    return attach && detach && start && commit && allocate && prepare && execute && fetch && free;
  }
};

// In an ISC status vector, element 0 is 1 and element 1 holds the error code, which is 0 when the
// call succeeded.
bool failed(const ISC_STATUS* status) {
  return status[0] == 1 && status[1] != 0;
}

// Reference: one transaction, prepare, execute and fetch every row into the XSQLDA buffers,
// copying each value out as the cache must.
void BM_OpenEspecificacoes_BareIscFetch(benchmark::State& state) {
  const BenchDatabase& database = BenchDatabase::instance();
  IscFunctions isc{};
  if (database.path().empty() || !isc.load()) {
    state.SkipWithError(database.path().empty() ? database.error().c_str()
                                                : "cannot load libfbclient.so.2");
    return;
  }
  ISC_STATUS_ARRAY status;
  isc_db_handle db = 0;
  // Database parameter buffer: a version byte, then each item as tag, length, bytes: user SYSDBA
  // (6 bytes) and character set UTF8 (4 bytes).
  const char dpb[] = {isc_dpb_version1,
                      isc_dpb_user_name,
                      6,
                      'S',
                      'Y',
                      'S',
                      'D',
                      'B',
                      'A',
                      isc_dpb_lc_ctype,
                      4,
                      'U',
                      'T',
                      'F',
                      '8'};
  // Attached once, outside the timing; the name length 0 tells the call that the path ends with a
  // null byte.
  isc.attach(status, 0, database.path().c_str(), &db, sizeof(dpb), dpb);
  if (failed(status)) {
    state.SkipWithError("attach failed");
    return;
  }
  // XSQLDA_LENGTH(3) sizes the descriptor for exactly three XSQLVARs, matching the three selected
  // columns.
  auto memory = std::make_unique<char[]>(XSQLDA_LENGTH(3));
  auto* sqlda = reinterpret_cast<XSQLDA*>(memory.get());
  std::vector<std::vector<char>> buffers(3);
  std::vector<short> indicators(3);
  std::vector<std::string> values(3);
  const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                      isc_tpb_wait};
  int64_t rows = 0;
  for (auto _ : state) {
    // Handles must be 0 before start and allocate fill them, so each iteration begins with fresh
    // ones.
    isc_tr_handle transaction = 0;
    isc_stmt_handle statement = 0;
    isc.start(status, &transaction, 1, &db, sizeof(tpb), tpb);
    isc.allocate(status, &db, &statement);
    // version and sqln must be set before prepare, which then fills the three sqlvar entries with
    // the columns' types and lengths. Length 0 marks a null-terminated statement, and 3 is the
    // dialect.
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = 3;
    isc.prepare(status, &transaction, &statement, 0, kSelect, 3, sqlda);
    for (int i = 0; i < 3; ++i) {
      XSQLVAR& var = sqlda->sqlvar[i];
      // For a VARYING column, sqllen excludes its two-byte length prefix, hence the extra 2 bytes.
      buffers[i].resize(size_t(var.sqllen) + 2);
      var.sqldata = buffers[i].data();
      var.sqlind = &indicators[i];
    }
    // No output descriptor here: rows arrive through fetch.
    isc.execute(status, &transaction, &statement, 3, nullptr);
    rows = 0;
    // fetch returns 0 for each row and nonzero at the end or on error; either stops the loop.
    while (isc.fetch(status, &statement, SQLDA_VERSION1, sqlda) == 0) {
      for (int i = 0; i < 3; ++i) {
        const XSQLVAR& var = sqlda->sqlvar[i];
        // The low bit of sqltype marks a nullable column; masking it leaves the base type. A
        // VARYING value is a two-byte length in native order followed by its bytes, so a length of
        // 30 copies bytes 2 to 31.
        if ((var.sqltype & ~1) == SQL_VARYING) {
          uint16_t length;
          std::memcpy(&length, var.sqldata, sizeof(length));
          values[i].assign(var.sqldata + 2, length);
        } else {
          values[i].assign(var.sqldata, size_t(var.sqllen));
        }
      }
      benchmark::DoNotOptimize(values.data());
      ++rows;
    }
    // DSQL_drop releases the handle, so the next iteration allocates a new one.
    isc.free(status, &statement, DSQL_drop);
    isc.commit(status, &transaction);
  }
  // rows holds only the last iteration's count.
  isc.detach(status, &db);
  if (rows != kRows)
    state.SkipWithError("the reference fetch did not read every row");
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Subject: close and open the cached list, which fetches every row through the provider.
void BM_OpenEspecificacoes_ClientDataSet(benchmark::State& state) {
  const BenchDatabase& database = BenchDatabase::instance();
  if (database.path().empty()) {
    state.SkipWithError(database.error().c_str());
    return;
  }
  // Chain: list, provider, data set, connection. The connection uses the same database, user and
  // dialect 3 as the reference attach.
  dbx::TSQLConnection connection("SQLConnection1");
  connection.setLoginPrompt(false);
  connection.setParams({"DriverName=Interbase",
                        "Database=" + QString::fromStdString(database.path()), "User_Name=sysdba",
                        "SQLDialect=3", "Trim Char=False"});
  dbx::TSQLDataSet fetch("SQLDS_Espec");
  fetch.setSQLConnection(&connection);
  fetch.setCommandText(kSelect);
  dbx::TDataSetProvider provider("DSP_Espec");
  provider.setDataSet(&fetch);
  dbx::TClientDataSet list("Especificacoes");
  list.setProvider(&provider);
  // Closing first makes every open fetch anew; a database error from any iteration ends the
  // benchmark with its message.
  try {
    for (auto _ : state) {
      list.close();
      list.open();
    }
  } catch (const dbx::EDatabaseError& error) {
    state.SkipWithError(error.what());
    return;
  }
  // recordCount reflects the last open only.
  if (list.recordCount() != kRows)
    state.SkipWithError("the list did not hold every row");
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Both are reported in milliseconds; the figure divides the second one's time by the first one's.
BENCHMARK(BM_OpenEspecificacoes_BareIscFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEspecificacoes_ClientDataSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
