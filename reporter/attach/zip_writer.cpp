#include "reporter/attach/zip_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "reporter/attach/crc32.h"
#include "reporter/attach/zip_crypto.h"
#include "reporter/support/whole_file.h"

namespace zentralog {
namespace {

constexpr int kLevel = 9;
// General-purpose flag bit 0: the entry is encrypted.
constexpr uLong kEncryptedFlag = 1;

// The file's last-write time in local time, as the archive's entry date.
zip_fileinfo entryInfo(const std::string& path) {
  zip_fileinfo info{};
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) {
    return info;
  }
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  localtime_r(&seconds, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return info;
}

// Writes `bytes` into the open entry in pieces the library's length type holds.
bool writeEntryData(zipFile archive, std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kPiece = 1U << 30;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const auto length = static_cast<unsigned>(std::min(kPiece, bytes.size() - at));
    if (zipWriteInFileInZip(archive, bytes.data() + at, length) != ZIP_OK) {
      return false;
    }
  }
  return true;
}

// `data` deflated without zlib header at the archive's level; nothing when zlib fails.
std::optional<std::vector<std::uint8_t>> deflateRaw(std::span<const std::uint8_t> data) {
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> packed(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    return std::nullopt;
  }
  return packed;
}

}  // namespace

TZipWriter::TZipWriter(const std::string& archivePath, std::string password)
    : password_(std::move(password)) {
  std::error_code ignored;
  std::filesystem::remove(archivePath, ignored);
  archive_ = zipOpen(archivePath.c_str(), APPEND_STATUS_CREATE);
}

TZipWriter::~TZipWriter() {
  if (archive_ != nullptr) {
    zipClose(static_cast<zipFile>(archive_), nullptr);
  }
}

bool TZipWriter::AddFile(const std::string& path, const std::string& name) {
  if (archive_ == nullptr) {
    return false;
  }
  const auto data = readWholeFile<std::vector<std::uint8_t>>(path);
  if (!data) {
    return false;
  }
  const zip_fileinfo info = entryInfo(path);
  auto* archive = static_cast<zipFile>(archive_);
  if (password_.empty()) {
    if (zipOpenNewFileInZip3(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, kLevel, /*raw=*/0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK) {
      return false;
    }
    const bool written = writeEntryData(archive, *data);
    return zipCloseFileInZip(archive) == ZIP_OK && written;
  }
  // The library's own encryption reads its CRC table with the wrong element width on 64-bit
  // systems and writes entries no reader can open, so the entry is deflated and enciphered
  // here and handed over raw, with the encryption flag set.
  const std::uint32_t crc = crc32(0, *data);
  auto packed = deflateRaw(*data);
  if (!packed) {
    return false;
  }
  TZipCrypto crypto(password_);
  const auto header = crypto.header(crc);
  crypto.encode(*packed);
  packed->insert(packed->begin(), header.begin(), header.end());
  if (zipOpenNewFileInZip4(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                           Z_DEFLATED, kLevel, /*raw=*/1, -MAX_WBITS, DEF_MEM_LEVEL,
                           Z_DEFAULT_STRATEGY, nullptr, 0, /*versionMadeBy=*/0,
                           /*flagBase=*/kEncryptedFlag) != ZIP_OK) {
    return false;
  }
  const bool written = writeEntryData(archive, *packed);
  return zipCloseFileInZipRaw(archive, data->size(), crc) == ZIP_OK && written;
}

}  // namespace zentralog
