#include "reporter/attach/zip_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "reporter/support/whole_file.h"

namespace zentralog {
namespace {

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
  // The traditional encryption header is checked against the CRC of the whole entry, so the
  // library needs it before the data.
  const auto crc = crc32_z(0L, data->data(), data->size());
  const char* password = password_.empty() ? nullptr : password_.c_str();
  auto* archive = static_cast<zipFile>(archive_);
  if (zipOpenNewFileInZip3(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                           Z_DEFLATED, 9, /*raw=*/0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                           password, crc) != ZIP_OK) {
    return false;
  }
  const bool written =
      zipWriteInFileInZip(archive, data->data(), static_cast<unsigned>(data->size())) == ZIP_OK;
  const bool closed = zipCloseFileInZip(archive) == ZIP_OK;
  return written && closed;
}

}  // namespace zentralog
