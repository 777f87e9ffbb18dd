// Prepare, bind, execute and fetch through the ISC DSQL functions.
#include "dbx/driver/fb_statement.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "dbx/driver/driver_failure.h"
#include "dbx/driver/fb_client.h"
#include "dbx/driver/fb_connection.h"

namespace dbx::driver {
namespace {

// Both descriptors start with room for this many entries; describe enlarges one when the statement
// has more.
constexpr int kInitialColumns = 16;
// Character set ids, compared with the low byte of sqlsubtype for CHAR and VARCHAR.
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;
constexpr ISC_STATUS kSegment = 335544366L;     // isc_segment: partial segment read
constexpr ISC_STATUS kSegmentEnd = 335544367L;  // isc_segstr_eof: no more segments

// The low bit of sqltype marks a nullable value; masking it off leaves the data type.
int baseType(const XSQLVAR& var) {
  return var.sqltype & ~1;
}

// Returns the most bytes one character takes in charset, which turns byte lengths into character
// counts. Example: a UTF8 VARCHAR(10) has sqllen 40, which gives size 10.
int bytesPerCharacter(int charset) {
  if (charset == kCharsetUtf8)
    return 4;
  if (charset == kCharsetUnicodeFss)
    return 3;
  return 1;
}

// Bytes of the first `characters` UTF-8 characters of data (at most length).
size_t utf8Prefix(const char* data, size_t length, size_t characters) {
  // Only lead bytes (anything not 10xxxxxx) are counted. The loop breaks on the lead byte of
  // character number `characters`, counting from 0, so position is the byte length before it.
  // Example: "aéb" (61 C3 A9 62) with characters 2 returns 3. With fewer characters than asked, it
  // returns length.
  size_t position = 0;
  for (size_t seen = 0; position < length; ++position) {
    if ((static_cast<unsigned char>(data[position]) & 0xC0) != 0x80 && seen++ == characters) {
      break;
    }
  }
  return position;
}

[[noreturn]] void raiseIndex(int index) {
  throw DriverFailure(DBX_ERROR_ARGUMENT, "index " + std::to_string(index) + " out of range");
}

}  // namespace

// Both descriptors exist before the server statement, so prepare can fill the column descriptor
// directly.
FbStatement::FbStatement(FbTransaction& transaction, const char* sql)
    : transaction_(transaction),
      parameters_(allocateSqlda(kInitialColumns)),
      columns_(allocateSqlda(kInitialColumns)) {
  FbConnection& connection = transaction.connection();
  const FbClient& client = connection.client();
  const auto dialect = static_cast<unsigned short>(connection.params().sqlDialect);
  ISC_STATUS_ARRAY status;
  client.allocateStatement(status, connection.handle(), &handle_);
  check(client, status);
  // The length 0 means sql is NUL-terminated. prepare describes up to sqln columns into columns_.
  client.prepare(status, transaction.handle(), &handle_, 0, sql, dialect, columns_.get());
  // A separate status array is used for the drop, so the prepare error survives for raiseStatus.
  // The destructor will not run for a constructor that raises, so the handle must be dropped here.
  if (failed(status)) {
    ISC_STATUS_ARRAY ignored;
    client.freeStatement(ignored, &handle_, DSQL_drop);
    raiseStatus(client, status);
  }
  // For the same reason, a failure in describe drops the handle before it is rethrown.
  try {
    describe();
  } catch (...) {
    client.freeStatement(status, &handle_, DSQL_drop);
    throw;
  }
}

FbStatement::~FbStatement() {
  ISC_STATUS_ARRAY status;
  // The drop result is ignored; the destructor has no way to report it.
  transaction_.connection().client().freeStatement(status, &handle_, DSQL_drop);
}

FbStatement::Sqlda FbStatement::allocateSqlda(int count) {
  // XSQLDA_LENGTH(count) gives the header plus count XSQLVAR entries. sqln tells the client how
  // many entries it may fill; the client later sets sqld to the number the statement needs.
  Sqlda sqlda{std::make_unique<char[]>(XSQLDA_LENGTH(count))};
  sqlda->version = SQLDA_VERSION1;
  sqlda->sqln = short(count);
  return sqlda;
}

void FbStatement::describe() {
  const FbClient& client = transaction_.connection().client();
  ISC_STATUS_ARRAY status;
  // When the statement has more columns than prepare could describe, the descriptor is reallocated
  // at the exact size and described again.
  if (columns_->sqld > columns_->sqln) {
    columns_ = allocateSqlda(columns_->sqld);
    client.describe(status, &handle_, SQLDA_VERSION1, columns_.get());
    check(client, status);
  }
  // Parameters are described the same way, starting with the initial entries and retrying once at
  // the size sqld reports.
  client.describeBind(status, &handle_, SQLDA_VERSION1, parameters_.get());
  check(client, status);
  if (parameters_->sqld > parameters_->sqln) {
    parameters_ = allocateSqlda(parameters_->sqld);
    client.describeBind(status, &handle_, SQLDA_VERSION1, parameters_.get());
    check(client, status);
  }
  parameterValues_.resize(size_t(parameters_->sqld));
  // Each parameter gets a buffer of its described length plus 2 bytes, room for a VARCHAR length
  // prefix. It is flagged nullable and starts with indicator -1; bind may later point sqldata at
  // other storage.
  for (int i = 0; i < parameters_->sqld; ++i) {
    // Unbound parameters are NULL.
    XSQLVAR& var = parameters_->sqlvar[i];
    Parameter& parameter = parameterValues_[size_t(i)];
    parameter.indicator = -1;
    parameter.bytes.assign(size_t(std::max<short>(var.sqllen, 0)) + 2, '\0');
    var.sqltype |= 1;
    var.sqldata = parameter.bytes.data();
    var.sqlind = &parameter.indicator;
  }

  // The answer is laid out as an item byte, a 2-byte little-endian length, then a value of that
  // length. isSelect_ decides whether execute leaves a cursor open.
  const std::string type = requestInfo(isc_info_sql_stmt_type, 16);
  if (type.size() >= 4 && type[0] == isc_info_sql_stmt_type) {
    const auto length = short(client.vaxInteger(type.data() + 1, 2));
    const ISC_LONG kind = client.vaxInteger(type.data() + 3, length);
    isSelect_ = kind == isc_info_sql_stmt_select || kind == isc_info_sql_stmt_select_for_upd;
  }
  allocateColumnBuffers();
}

// Lays all column values out in one buffer. Each size is rounded up to 8 bytes, so every column
// starts 8-byte aligned from base; VARCHAR gets 2 extra bytes for its length prefix. Example: a
// UTF8 VARCHAR(10) needs 40 + 2 = 42 bytes and takes 48.
void FbStatement::allocateColumnBuffers() {
  const int count = columns_->sqld;
  std::vector<size_t> offsets(static_cast<size_t>(count));
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    const XSQLVAR& var = columns_->sqlvar[i];
    offsets[size_t(i)] = total;
    const size_t bytes = size_t(var.sqllen) + (baseType(var) == SQL_VARYING ? 2 : 0);
    total += (bytes + 7) / 8 * 8;
  }
  // The buffer keeps at least one element even when there are no columns.
  columnBuffer_.assign(std::max<size_t>(total / 8, 1), 0);
  indicators_.assign(size_t(count), 0);
  names_.resize(size_t(count));
  relations_.resize(size_t(count));
  scratch_.resize(size_t(count));
  // Pointers into columnBuffer_ and indicators_ are taken only after all resizing. names_ and
  // relations_ hold the NUL-terminated copies whose c_str() pointers describeColumn hands out.
  char* base = reinterpret_cast<char*>(columnBuffer_.data());
  for (int i = 0; i < count; ++i) {
    XSQLVAR& var = columns_->sqlvar[i];
    var.sqldata = base + offsets[size_t(i)];
    var.sqlind = &indicators_[size_t(i)];
    names_[size_t(i)].assign(var.aliasname, size_t(var.aliasname_length));
    relations_[size_t(i)].assign(var.relname, size_t(var.relname_length));
  }
}

XSQLVAR& FbStatement::checkedVar(const Sqlda& sqlda, int index) const {
  // The range check is against sqld, the entries the statement uses, not sqln, the entries
  // allocated.
  if (index < 0 || index >= sqlda->sqld)
    raiseIndex(index);
  return sqlda->sqlvar[index];
}

// Each bind replaces the described type with SQL_INT64, SQL_DOUBLE or SQL_TEXT in the given
// value's kind, and the server converts it. sqlscale is reset first, so a scale from an earlier
// integer bind does not stick to a later double or text. Example: integerValue 12345 with scale -2
// binds 123.45.
void FbStatement::bind(int index, const DbxValue& value) {
  XSQLVAR& var = checkedVar(parameters_, index);
  Parameter& parameter = parameterValues_[size_t(index)];
  parameter.indicator = 0;
  var.sqlscale = 0;
  switch (value.type) {
    case DBX_TYPE_NULL:
      // NULL leaves sqltype, sqldata and the buffers as the last bind set them; only the indicator
      // changes.
      parameter.indicator = -1;
      return;
    case DBX_TYPE_INTEGER:
    case DBX_TYPE_BOOLEAN:
      parameter.integer = value.integerValue;
      var.sqltype = SQL_INT64 | 1;
      var.sqlscale = short(value.type == DBX_TYPE_INTEGER ? value.scale : 0);
      var.sqllen = sizeof(int64_t);
      var.sqldata = reinterpret_cast<char*>(&parameter.integer);
      return;
    case DBX_TYPE_DOUBLE:
      parameter.floating = value.doubleValue;
      var.sqltype = SQL_DOUBLE | 1;
      var.sqllen = sizeof(double);
      var.sqldata = reinterpret_cast<char*>(&parameter.floating);
      return;
    case DBX_TYPE_TEXT:
    case DBX_TYPE_BINARY:
      // sqllen is a short, so a longer value could not be described.
      if (value.length > 32767) {
        throw DriverFailure(DBX_ERROR_ARGUMENT, "parameter value longer than 32767 bytes");
      }
      // sqldata is set after assign because the copy may move the buffer.
      parameter.bytes.assign(value.data, value.length);
      var.sqltype = SQL_TEXT | 1;
      // The character set goes in sqlsubtype, so the server reads the bytes as UTF8 text or as raw
      // octets.
      var.sqlsubtype = short(value.type == DBX_TYPE_TEXT ? kCharsetUtf8 : kCharsetOctets);
      var.sqllen = short(value.length);
      var.sqldata = parameter.bytes.data();
      return;
    default:
      throw DriverFailure(DBX_ERROR_ARGUMENT, "unknown parameter type");
  }
}

// name and relation point into names_ and relations_ and stay valid while the statement lives.
// size and fixedLength are set only for CHAR and VARCHAR.
DbxColumn FbStatement::describeColumn(int index) const {
  const XSQLVAR& var = checkedVar(columns_, index);
  DbxColumn column{};
  column.name = names_[size_t(index)].c_str();
  column.relation = relations_[size_t(index)].c_str();
  column.nullable = (var.sqltype & 1) != 0;
  column.scale = var.sqlscale;
  switch (baseType(var)) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      column.type = DBX_TYPE_INTEGER;
      break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      column.type = DBX_TYPE_DOUBLE;
      break;
    case SQL_BOOLEAN:
      column.type = DBX_TYPE_BOOLEAN;
      break;
    case SQL_TEXT:
    case SQL_VARYING: {
      const int charset = var.sqlsubtype & 0xFF;
      column.type = charset == kCharsetOctets ? DBX_TYPE_BINARY : DBX_TYPE_TEXT;
      // The byte capacity divided by the most bytes per character gives the declared length in
      // characters.
      column.size = var.sqllen / bytesPerCharacter(charset);
      column.fixedLength = baseType(var) == SQL_TEXT;
      break;
    }
    case SQL_BLOB:
      // BLOB sub-type 1 is text; every other sub-type is reported as bytes.
      column.type = var.sqlsubtype == 1 ? DBX_TYPE_TEXT : DBX_TYPE_BINARY;
      break;
    default:
      column.type = DBX_TYPE_TEXT;  // dates and times come as ISO text
      break;
  }
  return column;
}

void FbStatement::execute() {
  FbConnection& connection = transaction_.connection();
  const FbClient& client = connection.client();
  // A cursor left open by an earlier execute is closed first so the statement can run again. The
  // parameter descriptor is passed only when there are parameters.
  if (cursorOpen_)
    closeCursor();
  ISC_STATUS_ARRAY status;
  client.execute(status, transaction_.handle(), &handle_,
                 static_cast<unsigned short>(connection.params().sqlDialect),
                 parameters_->sqld > 0 ? parameters_.get() : nullptr);
  check(client, status);
  // Only a select leaves a cursor for fetch and closeCursor.
  cursorOpen_ = isSelect_;
}

// Asks for one info item into a buffer of capacity bytes. The whole buffer comes back, unused
// bytes included, so callers parse it by the lengths inside.
std::string FbStatement::requestInfo(char item, size_t capacity) {
  const FbClient& client = transaction_.connection().client();
  std::string answer(capacity, '\0');
  ISC_STATUS_ARRAY status;
  client.sqlInfo(status, &handle_, 1, &item, short(answer.size()), answer.data());
  check(client, status);
  return answer;
}

int64_t FbStatement::rowsAffected() {
  const FbClient& client = transaction_.connection().client();
  const std::string info = requestInfo(isc_info_sql_records, 64);
  if (info.empty() || info[0] != isc_info_sql_records)
    return 0;
  int64_t rows = 0;
  // The 3-byte header is skipped, then sub-items (tag, 2-byte length, value) are walked until
  // isc_info_end or an item that does not fit. Insert, update and delete counts are summed; the
  // select count is left out. Example: update 2 plus delete 1 gives 3.
  size_t position = 3;  // item, 2-byte length
  while (position + 3 <= info.size() && info[position] != isc_info_end) {
    const char tag = info[position];
    const auto length = size_t(client.vaxInteger(info.data() + position + 1, 2));
    if (position + 3 + length > info.size())
      break;
    const int64_t count = client.vaxInteger(info.data() + position + 3, short(length));
    if (tag == isc_info_req_insert_count || tag == isc_info_req_update_count ||
        tag == isc_info_req_delete_count) {
      rows += count;
    }
    position += 3 + length;
  }
  return rows;
}

bool FbStatement::fetch() {
  if (!cursorOpen_)
    throw DriverFailure(DBX_ERROR_ARGUMENT, "no open cursor to fetch from");
  const FbClient& client = transaction_.connection().client();
  ISC_STATUS_ARRAY status;
  // The row lands in the column buffers that columnValue reads. 100 is the client's end-of-cursor
  // result; the cursor stays marked open until closeCursor or the next execute.
  const ISC_STATUS result = client.fetch(status, &handle_, SQLDA_VERSION1, columns_.get());
  if (result == 100)
    return false;
  check(client, status);
  return true;
}

void FbStatement::closeCursor() {
  if (!cursorOpen_)
    return;
  // The flag is cleared before the call, so a failed close does not leave the cursor marked open,
  // and a repeated call returns at once.
  cursorOpen_ = false;
  const FbClient& client = transaction_.connection().client();
  ISC_STATUS_ARRAY status;
  client.freeStatement(status, &handle_, DSQL_close);
  check(client, status);
}

DbxValue FbStatement::columnValue(int index) {
  const XSQLVAR& var = checkedVar(columns_, index);
  DbxValue value{};
  // The indicator is consulted only for nullable columns. Integer types break out of the switch to
  // share the DBX_TYPE_INTEGER and scale settings at the end; every other type returns from inside
  // the switch.
  if ((var.sqltype & 1) != 0 && *var.sqlind < 0)
    return value;  // DBX_TYPE_NULL
  switch (baseType(var)) {
    case SQL_SHORT:
      value.integerValue = *reinterpret_cast<const int16_t*>(var.sqldata);
      break;
    case SQL_LONG:
      value.integerValue = *reinterpret_cast<const int32_t*>(var.sqldata);
      break;
    case SQL_INT64:
      value.integerValue = *reinterpret_cast<const int64_t*>(var.sqldata);
      break;
    case SQL_FLOAT:
      value.type = DBX_TYPE_DOUBLE;
      value.doubleValue = *reinterpret_cast<const float*>(var.sqldata);
      return value;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      value.type = DBX_TYPE_DOUBLE;
      value.doubleValue = *reinterpret_cast<const double*>(var.sqldata);
      return value;
    case SQL_BOOLEAN:
      value.type = DBX_TYPE_BOOLEAN;
      value.integerValue = *reinterpret_cast<const unsigned char*>(var.sqldata) != 0;
      return value;
    case SQL_TEXT:
    case SQL_VARYING:
      return textValue(var);
    case SQL_BLOB:
      return blobValue(index, var);
    default:
      return dateTimeValue(index, var);
  }
  value.type = DBX_TYPE_INTEGER;
  value.scale = var.sqlscale;
  return value;
}

DbxValue FbStatement::textValue(const XSQLVAR& var) {
  const int charset = var.sqlsubtype & 0xFF;
  DbxValue value{};
  value.type = charset == kCharsetOctets ? DBX_TYPE_BINARY : DBX_TYPE_TEXT;
  // VARCHAR data follows its 2-byte length prefix, and the length is clamped to sqllen. data
  // points into the column buffer, which the next fetch overwrites.
  if (baseType(var) == SQL_VARYING) {
    uint16_t length;
    std::memcpy(&length, var.sqldata, sizeof(length));
    value.data = var.sqldata + 2;
    value.length = std::min<size_t>(length, size_t(var.sqllen));
    return value;
  }
  value.data = var.sqldata;
  value.length = size_t(var.sqllen);
  if (value.type == DBX_TYPE_TEXT && bytesPerCharacter(charset) > 1) {
    // The server pads CHAR(n) to its byte capacity; the value is its first n characters.
    value.length =
        utf8Prefix(value.data, value.length, size_t(var.sqllen / bytesPerCharacter(charset)));
  }
  // Trailing spaces are dropped only for fixed-length values, since VARCHAR returned above, and
  // only when the connection's trimChar is set.
  if (transaction_.connection().params().trimChar) {
    while (value.length > 0 && value.data[value.length - 1] == ' ')
      --value.length;
  }
  return value;
}

DbxValue FbStatement::blobValue(int index, const XSQLVAR& var) {
  FbConnection& connection = transaction_.connection();
  const FbClient& client = connection.client();
  // The blob is read whole through the id in the column buffer into scratch_[index], which
  // replaces what the previous read of this column returned. kSegment means the segment was larger
  // than the buffer: the part read is kept and the loop goes on. kSegmentEnd ends the loop. Any
  // other result closes the blob with a separate status and raises the original one.
  std::string& text = scratch_[size_t(index)];
  text.clear();
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  auto* id = reinterpret_cast<ISC_QUAD*>(var.sqldata);
  client.openBlob(status, connection.handle(), transaction_.handle(), &blob, id, 0, nullptr);
  check(client, status);
  char segment[16384];
  for (;;) {
    unsigned short actual = 0;
    const ISC_STATUS result = client.getSegment(status, &blob, &actual, sizeof(segment), segment);
    if (result != 0 && result != kSegment) {
      if (result == kSegmentEnd)
        break;
      ISC_STATUS_ARRAY ignored;
      client.closeBlob(ignored, &blob);
      raiseStatus(client, status);
    }
    text.append(segment, actual);
  }
  client.closeBlob(status, &blob);
  check(client, status);
  DbxValue value{};
  value.type = var.sqlsubtype == 1 ? DBX_TYPE_TEXT : DBX_TYPE_BINARY;
  value.data = text.data();
  value.length = text.size();
  return value;
}

DbxValue FbStatement::dateTimeValue(int index, const XSQLVAR& var) {
  const FbClient& client = transaction_.connection().client();
  // The value is decoded into a struct tm and formatted as ISO text in scratch_[index]. struct tm
  // has no fraction, so fractions of seconds are dropped. Any type other than date, time and
  // timestamp raises DBX_ERROR_ARGUMENT.
  std::tm moment{};
  const char* format = "%Y-%m-%d %H:%M:%S";
  switch (baseType(var)) {
    case SQL_TYPE_DATE:
      client.decodeDate(reinterpret_cast<const ISC_DATE*>(var.sqldata), &moment);
      format = "%Y-%m-%d";
      break;
    case SQL_TYPE_TIME:
      client.decodeTime(reinterpret_cast<const ISC_TIME*>(var.sqldata), &moment);
      format = "%H:%M:%S";
      break;
    case SQL_TIMESTAMP:
      client.decodeTimestamp(reinterpret_cast<const ISC_TIMESTAMP*>(var.sqldata), &moment);
      break;
    default:
      throw DriverFailure(DBX_ERROR_ARGUMENT,
                          "unsupported column type " + std::to_string(baseType(var)));
  }
  char text[64];
  std::string& stored = scratch_[size_t(index)];
  stored.assign(text, std::strftime(text, sizeof(text), format, &moment));
  DbxValue value{};
  value.type = DBX_TYPE_TEXT;
  value.data = stored.data();
  value.length = stored.size();
  return value;
}

}  // namespace dbx::driver
